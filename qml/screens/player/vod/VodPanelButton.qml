import QtQuick
import Viremo.Core

// One focus stop of the detail panel: acts on the key-down of Select, Enter or Numpad Enter, or a tap.
Rectangle {
    id: button
    property string text
    property bool filled: false
    signal activated()
    activeFocusOnTab: true
    x: 16
    width: parent ? parent.width - 32 : 0
    height: 44
    radius: 10
    color: filled || activeFocus ? Theme.accent : Theme.tint(Theme.white, 0.08)
    border.width: activeFocus ? 2 : 0
    border.color: Theme.white
    Text { textFormat: Text.PlainText; anchors.centerIn: parent; text: button.text; color: Theme.white; font.bold: true }
    Keys.onPressed: (event) => {
        if (!event.isAutoRepeat && (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Select)) {
            event.accepted = true
            button.activated()
        }
    }
    MouseArea { anchors.fill: parent; onClicked: button.activated() }
}
