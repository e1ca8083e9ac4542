import QtQuick
import Viremo.Core

// One choice of the track and sleep-timer dialogs: the current choice is bold and orange with a
// check mark; a focused row is white on a light orange fill.
FocusTile {
    id: row

    required property string label
    property bool marked: false

    height: 44
    drawFocusLook: false
    TapHandler { onTapped: row.activated() }

    Rectangle {
        anchors.fill: parent
        radius: 8
        color: row.focused ? Theme.tint(Theme.accent, 0.25) : row.marked ? Theme.tint(Theme.accent, 0.1) : Theme.transparent
        border.width: row.focused ? 2 : 0
        border.color: Theme.accent
    }
    Text {
        textFormat: Text.PlainText
        objectName: "choiceLabel"
        x: 14
        width: parent.width - 50
        anchors.verticalCenter: parent.verticalCenter
        elide: Text.ElideRight
        text: row.label
        color: row.focused ? Theme.white : row.marked ? Theme.accent : Theme.tint(Theme.white, 0.85)
        font.bold: row.marked
        font.pixelSize: 14
    }
    Text {
        textFormat: Text.PlainText
        objectName: "choiceCheck"
        anchors.right: parent.right
        anchors.rightMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        visible: row.marked
        text: Icons.check
        color: row.focused ? Theme.white : Theme.accent
        font.family: Icons.family
        font.pixelSize: 18
    }
}
