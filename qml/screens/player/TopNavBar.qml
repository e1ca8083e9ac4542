import QtQuick
import Viremo

// The desktop and TV top bar: drawer menu (mid widths), brand, mode and category on
// the left; the active list and the device chip on the right.
Rectangle {
    id: bar
    objectName: "topNavBar"
    property var screenState
    // The screen's width (the bar may be narrower than the view).
    property real viewWidth: width
    signal openDrawer()

    readonly property string mode: screenState ? screenState.liveList.currentMode : ""
    readonly property bool hasCategory: screenState ? screenState.liveList.hasSelectedCategory : false
    readonly property bool listMode: ["Favoritos", "Recientes", "Grabaciones", "EPG"].indexOf(mode) >= 0

    height: 76
    color: "#0B0B0F"
    Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Qt.rgba(1, 1, 1, 0.06) }

    Row {
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        spacing: 12

        Rectangle {
            objectName: "topBarMenuButton"
            visible: bar.viewWidth >= 768 && bar.viewWidth < 1100 && !bar.listMode
            width: 40; height: 40; radius: 8
            color: menuMouse.containsMouse ? Qt.rgba(1, 1, 1, 0.1) : "transparent"
            Text { anchors.centerIn: parent; text: "\u2630"; color: "white"; font.pixelSize: 20 }
            MouseArea { id: menuMouse; anchors.fill: parent; hoverEnabled: true; onClicked: bar.openDrawer() }
        }
        Text { text: "\uD83D\uDCE1"; font.pixelSize: 22; anchors.verticalCenter: parent.verticalCenter }
        Text {
            text: "IPTV Viremo"
            color: "white"; font.bold: true; font.pixelSize: 20
            anchors.verticalCenter: parent.verticalCenter
        }
        Rectangle { width: 1; height: 24; color: Qt.rgba(1, 1, 1, 0.2); anchors.verticalCenter: parent.verticalCenter }
        Text {
            objectName: "topBarMode"
            text: bar.mode.toUpperCase()
            color: "#FF5A1F"; font.bold: true; font.pixelSize: 14; font.letterSpacing: 1
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            visible: bar.hasCategory
            text: "\u203A"
            color: Qt.rgba(1, 1, 1, 0.5); font.pixelSize: 18
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            objectName: "topBarCategory"
            visible: bar.hasCategory
            text: bar.hasCategory ? bar.screenState.liveList.selectedCategory : ""
            color: Qt.rgba(1, 1, 1, 0.8); font.pixelSize: 14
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
            Text { text: "\u2630"; color: Qt.rgba(1, 1, 1, 0.6); font.pixelSize: 14; anchors.verticalCenter: parent.verticalCenter }
            Text {
                objectName: "topBarPlaylist"
                text: "Current list: " + (IptvProvider.hasActivePlaylist ? IptvProvider.activePlaylist.name : "Lista")
                color: Qt.rgba(1, 1, 1, 0.8); font.pixelSize: 13
                anchors.verticalCenter: parent.verticalCenter
            }
        }
        // The device chip: a click opens the profile dialog; it takes no keyboard focus.
        Rectangle {
            objectName: "topBarDeviceChip"
            width: chip.implicitWidth + 24
            height: 32
            radius: 16
            color: chipMouse.containsMouse ? Qt.rgba(1, 1, 1, 0.12) : Qt.rgba(1, 1, 1, 0.06)
            border.color: Qt.rgba(1, 1, 1, 0.12)
            Row {
                id: chip
                anchors.centerIn: parent
                spacing: 6
                Text {
                    objectName: "topBarDeviceId"
                    text: "MAC: " + (IptvProvider.deviceId.length > 0 ? IptvProvider.deviceId : "---")
                    color: "white"; font.pixelSize: 12; font.family: "monospace"
                }
                Text { text: "\u25BE"; color: Qt.rgba(1, 1, 1, 0.6); font.pixelSize: 12 }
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
