import QtQuick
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

    Row {
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        spacing: 12

        FocusTile { // a control: at these widths the categories are reached only through it
            id: menuButton
            objectName: "topBarMenuButton"
            visible: bar.viewWidth >= 768 && bar.viewWidth < 1100 && !bar.listMode
            width: 40; height: 40; radius: 8
            baseColor: menuMouse.containsMouse ? Theme.tint(Theme.white, 0.1) : Theme.transparent
            onActivated: bar.openDrawer()
            Icon { anchors.centerIn: parent; name: Icons.menu; size: 22 }
            MouseArea { id: menuMouse; anchors.fill: parent; hoverEnabled: true; onClicked: menuButton.activated() }
        }
        Icon { name: Icons.liveTv; size: 22; color: Theme.accent; anchors.verticalCenter: parent.verticalCenter }
        Text {
            textFormat: Text.PlainText
            text: "IPTV Viremo"
            color: Theme.white; font.bold: true; font.pixelSize: 20
            anchors.verticalCenter: parent.verticalCenter
        }
        Rectangle { width: 1; height: 24; color: Theme.tint(Theme.white, 0.2); anchors.verticalCenter: parent.verticalCenter }
        Text {
            textFormat: Text.PlainText
            objectName: "topBarMode"
            text: bar.mode.toUpperCase()
            color: Theme.accent; font.bold: true; font.pixelSize: 14; font.letterSpacing: 1
            anchors.verticalCenter: parent.verticalCenter
        }
        Icon {
            visible: bar.hasCategory
            name: Icons.chevronRight
            color: Theme.tint(Theme.white, 0.5); size: 20
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            textFormat: Text.PlainText
            objectName: "topBarCategory"
            visible: bar.hasCategory
            text: bar.hasCategory ? bar.screenState.liveList.selectedCategory : ""
            color: Theme.tint(Theme.white, 0.8); font.pixelSize: 14
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    Row {
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        spacing: 16

        Row {
            spacing: 6
            anchors.verticalCenter: parent.verticalCenter
            Icon { name: Icons.menu; color: Theme.tint(Theme.white, 0.6); size: 16; anchors.verticalCenter: parent.verticalCenter }
            Text {
                textFormat: Text.PlainText
                objectName: "topBarPlaylist"
                // The active playlist is a map of its fields, which Qt 6.4's qmllint does not look into.
                text: "Current list: " + (IptvProvider.hasActivePlaylist ? IptvProvider.activePlaylist.name : "Lista") // qmllint disable type
                color: Theme.tint(Theme.white, 0.8); font.pixelSize: 13
                anchors.verticalCenter: parent.verticalCenter
            }
        }
        // The device chip: a click opens the profile dialog; it takes no keyboard focus.
        Rectangle {
            objectName: "topBarDeviceChip"
            width: chip.implicitWidth + 24
            height: 32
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
