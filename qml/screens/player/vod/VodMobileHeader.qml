import QtQuick
import Viremo.Core

// A phone header: a back arrow and a title.
Rectangle {
    id: header
    required property string title
    signal back()
    color: Theme.chrome
    Rectangle {
        objectName: "vodMobileBack"
        x: 8; width: 40; height: 40; radius: 20
        anchors.verticalCenter: parent.verticalCenter
        color: activeFocus ? Theme.accent : Theme.transparent
        activeFocusOnTab: true
        Icon { anchors.centerIn: parent; name: Icons.back; color: Theme.white; size: 22 }
        MouseArea { anchors.fill: parent; onClicked: header.back() }
        Keys.onPressed: (event) => {
            if (!event.isAutoRepeat && (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Select)) {
                event.accepted = true
                header.back()
            }
        }
    }
    Text {
        textFormat: Text.PlainText
        objectName: "vodMobileTitle"
        x: 56
        anchors.verticalCenter: parent.verticalCenter
        text: header.title
        color: Theme.white
        font.pixelSize: 16
        font.bold: true
    }
    Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Theme.tint(Theme.white, 0.08) }
}
