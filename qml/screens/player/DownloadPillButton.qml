import QtQuick
import "../../components"

// A pill with an icon and a label: filled orange when primary, neutral with a thin border otherwise.
FocusTile {
    id: pill
    property string icon
    property string label
    property bool primary: false
    signal tapped()

    drawFocusLook: false
    implicitWidth: content.implicitWidth + 32
    implicitHeight: 40
    onActivated: pill.tapped()

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: pill.primary ? "#FF5A1F" : Qt.rgba(1, 1, 1, 0.06)
        border.width: pill.focused ? 3 : (pill.primary ? 0 : 1)
        border.color: pill.focused ? (pill.primary ? "white" : "#FF5A1F") : Qt.rgba(1, 1, 1, 0.2)
    }
    Row {
        id: content
        anchors.centerIn: parent
        spacing: 8
        Text { text: pill.icon; color: "white"; font.pixelSize: 16; anchors.verticalCenter: parent.verticalCenter }
        Text { text: pill.label; color: "white"; font.bold: true; font.pixelSize: 13; anchors.verticalCenter: parent.verticalCenter }
    }
    MouseArea { anchors.fill: parent; onClicked: pill.tapped() }
}
