import QtQuick
import Viremo.Core

// A picture that could not be read: a broken-picture sign, and a line under it when given.
Column {
    id: panel
    property color accent: Theme.danger
    property string message
    spacing: 12

    Item {
        anchors.horizontalCenter: parent.horizontalCenter
        width: 64
        height: 64
        Rectangle {
            anchors.fill: parent
            anchors.margins: 6
            color: Theme.transparent
            radius: 6
            border.width: 4
            border.color: panel.accent
        }
        Text {
            textFormat: Text.PlainText
            anchors.centerIn: parent
            text: Icons.brokenImage
            font.family: Icons.family
            color: panel.accent
            font.pixelSize: 30
            font.bold: true
        }
    }
    Text {
        textFormat: Text.PlainText
        anchors.horizontalCenter: parent.horizontalCenter
        visible: panel.message.length > 0
        text: panel.message
        color: Theme.white
        font.pixelSize: 16
    }
}
