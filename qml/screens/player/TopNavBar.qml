import QtQuick
import QtQuick.Layouts
import Viremo
import Viremo.Core

// The desktop and TV top bar: drawer menu (mid widths), brand, mode and category on
// the left; the active list and the device chip on the right.
Rectangle {
    id: bar
    objectName: "topNavBar"
    required property IptvPlayerScreenState screenState
    // The screen's width (the bar may be narrower than the view).
    property real viewWidth: bar.width
    signal openDrawer()

    readonly property string mode: bar.screenState.liveList.currentMode
    readonly property bool hasCategory: bar.screenState.liveList.hasSelectedCategory
    readonly property bool listMode: bar.mode === "Favoritos" || bar.mode === "Recientes" || bar.mode === "Grabaciones" || bar.mode === "EPG"

    height: 76
    color: Theme.chrome
    Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Theme.tint(Theme.white, 0.06) }

    // One line across the bar: the breadcrumb on the left, the list and the chip on the right.
    // When the window is narrow the category and the list name give way (cut with an ellipsis),
    // never drawn over each other or past the bar.
    RowLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        spacing: 12

        FocusTile { // a control: at these widths the categories are reached only through it
            id: menuButton
            objectName: "topBarMenuButton"
            visible: bar.viewWidth >= 768 && bar.viewWidth < 1100 && !bar.listMode
            Layout.preferredWidth: 40; Layout.preferredHeight: 40
            radius: 8
            baseColor: menuMouse.containsMouse ? Theme.tint(Theme.white, 0.1) : Theme.transparent
            onActivated: bar.openDrawer()
            Icon { anchors.centerIn: parent; name: Icons.menu; size: 22 }
            MouseArea { id: menuMouse; anchors.fill: parent; hoverEnabled: true; onClicked: menuButton.activated() }
        }
        Icon { name: Icons.liveTv; size: 22; color: Theme.accent }
        Text {
            textFormat: Text.PlainText
            text: "IPTV Viremo"
            color: Theme.white; font.bold: true; font.pixelSize: 20
        }
        Rectangle { Layout.preferredWidth: 1; Layout.preferredHeight: 24; color: Theme.tint(Theme.white, 0.2) }
        Text {
            textFormat: Text.PlainText
            objectName: "topBarMode"
            text: bar.mode.toUpperCase()
            color: Theme.accent; font.bold: true; font.pixelSize: 14; font.letterSpacing: 1
        }
        Icon {
            visible: bar.hasCategory
            name: Icons.chevronRight
            color: Theme.tint(Theme.white, 0.5); size: 20
        }
        Text {
            textFormat: Text.PlainText
            objectName: "topBarCategory"
            visible: bar.hasCategory
            text: bar.hasCategory ? bar.screenState.liveList.selectedCategory : ""
            color: Theme.tint(Theme.white, 0.8); font.pixelSize: 14
            elide: Text.ElideRight
            Layout.fillWidth: true
            Layout.maximumWidth: implicitWidth
        }
        Item { Layout.fillWidth: true } // pushes the list and the chip to the right edge

        RowLayout {
            spacing: 6
            Layout.fillWidth: true
            Icon { name: Icons.menu; color: Theme.tint(Theme.white, 0.6); size: 16 }
            Text {
                textFormat: Text.PlainText
                objectName: "topBarPlaylist"
                // The active playlist is a map of its fields, which Qt 6.4's qmllint does not look into.
                text: "Current list: " + (IptvProvider.hasActivePlaylist ? IptvProvider.activePlaylist.name : "Lista") // qmllint disable type
                color: Theme.tint(Theme.white, 0.8); font.pixelSize: 13
                elide: Text.ElideRight
                Layout.fillWidth: true
                Layout.maximumWidth: implicitWidth
            }
        }
        // The device chip: a click opens the profile dialog; it takes no keyboard focus.
        Rectangle {
            objectName: "topBarDeviceChip"
            Layout.preferredWidth: chip.implicitWidth + 24
            Layout.preferredHeight: 32
            Layout.leftMargin: 4
            radius: 16
            color: chipMouse.containsMouse ? Theme.tint(Theme.white, 0.12) : Theme.tint(Theme.white, 0.06)
            border.color: Theme.tint(Theme.white, 0.12)
            Row {
                id: chip
                anchors.centerIn: parent
                spacing: 6
                Text {
                    textFormat: Text.PlainText
                    objectName: "topBarDeviceId"
                    text: "MAC: " + (IptvProvider.deviceId.length > 0 ? IptvProvider.deviceId : "---")
                    color: Theme.white; font.pixelSize: 12; font.family: "monospace"
                }
                Icon { name: Icons.dropDown; color: Theme.tint(Theme.white, 0.6); size: 16 }
            }
            MouseArea {
                id: chipMouse
                anchors.fill: parent
                hoverEnabled: true
                onClicked: bar.screenState._railAction("sidebar_account", false)
            }
        }
    }
}
