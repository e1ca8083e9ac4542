import QtQuick
import Viremo.Core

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
        color: pill.primary ? Theme.accent : Theme.tint(Theme.white, 0.06)
        border.width: pill.focused ? 3 : (pill.primary ? 0 : 1)
        border.color: pill.focused ? (pill.primary ? Theme.white : Theme.accent) : Theme.tint(Theme.white, 0.2)
    }
    Row {
        id: content
        anchors.centerIn: parent
        spacing: 8
        Icon { name: pill.icon; size: 18; anchors.verticalCenter: parent.verticalCenter }
        Text { textFormat: Text.PlainText; text: pill.label; color: Theme.white; font.bold: true; font.pixelSize: 13; anchors.verticalCenter: parent.verticalCenter }
    }
    MouseArea { anchors.fill: parent; onClicked: pill.tapped() }
}
