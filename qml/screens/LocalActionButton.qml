import QtQuick
import Viremo.Core

// A button of the local media browser and its dialogs: a label (with an optional icon) in
// its accent colour, filled or outlined. Acts once per press like every remote control.
FocusTile {
    id: button
    property string text
    property string icon
    property color accent: Theme.white
    property bool filled: false

    drawFocusLook: false
    implicitHeight: 48
    implicitWidth: label.implicitWidth + 40
    radius: 12

    MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: button.activated() }

    Rectangle {
        anchors.fill: parent
        radius: button.radius
        color: button.filled ? (button.focused ? Qt.lighter(button.accent, 1.15) : button.accent)
                             : Theme.tint(button.accent, button.focused ? 0.22 : 0.08)
        border.width: button.focused ? 3 : 1
        border.color: button.focused ? Theme.focusTint : Theme.tint(button.accent, 0.40)
    }
    Icon {
        anchors.right: label.left
        anchors.rightMargin: 8
        anchors.verticalCenter: label.verticalCenter
        visible: button.icon.length > 0
        name: button.icon
        size: 18
        color: label.color
    }
    Text {
        id: label
        textFormat: Text.PlainText
        anchors.centerIn: parent
        anchors.horizontalCenterOffset: button.icon.length > 0 ? 13 : 0
        text: button.text
        color: button.filled ? Theme.black : button.accent
        font.family: Theme.bodyFamily
        font.pixelSize: 14
        font.bold: true
    }
}
