import QtQuick
import Viremo.Core

// One focus stop of the detail panel: acts on the key-down of Select, Enter or Numpad Enter, or a tap.
// An icon (or a small spinner while `busy`) goes before the label; a `tinted` button wears its
// `tone` while idle (a finished download is green).
Rectangle {
    id: button
    property string text
    property string icon: ""
    property bool busy: false
    property bool filled: false
    property color tone: Theme.accent
    property bool tinted: false
    signal activated()
    readonly property bool strong: filled || activeFocus
    readonly property color contentColor: strong || !tinted ? Theme.white : tone
    activeFocusOnTab: true
    x: 16
    width: parent ? parent.width - 32 : 0
    height: 44
    radius: 10
    color: strong ? tone : tinted ? Theme.tint(tone, 0.15) : Theme.tint(Theme.white, 0.08)
    border.width: activeFocus ? 2 : tinted ? 1 : 0
    border.color: activeFocus ? Theme.white : Theme.tint(tone, 0.6)
    Row {
        anchors.centerIn: parent
        spacing: 8
        PlayerSpinner {
            objectName: "panelButtonSpinner"
            visible: button.busy
            anchors.verticalCenter: parent.verticalCenter
            width: 18; height: 18
            strokeWidth: 2
            color: Theme.white
        }
        Icon {
            objectName: "panelButtonIcon"
            visible: !button.busy && button.icon.length > 0
            anchors.verticalCenter: parent.verticalCenter
            name: button.icon
            size: 20
            color: button.contentColor
        }
        Text {
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            text: button.text
            color: button.contentColor
            font.bold: true
        }
    }
    Keys.onPressed: (event) => {
        if (!event.isAutoRepeat && (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Select)) {
            event.accepted = true
            button.activated()
        }
    }
    MouseArea { anchors.fill: parent; onClicked: button.activated() }
}
