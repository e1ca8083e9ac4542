import QtQuick
import "../../theme"

Row {
    property string icon
    property color accent
    property string title
    property string subtitle
    spacing: 12
    Rectangle {
        width: 40; height: 40; radius: 12
        color: Qt.rgba(parent.accent.r, parent.accent.g, parent.accent.b, 0.12)
        Text { anchors.centerIn: parent; text: parent.parent.icon; font.pixelSize: 20; font.family: Theme.emojiFamily }
    }
    Column {
        spacing: 2
        Text { text: title; color: "white"; font.family: Theme.bodyFamily; font.pixelSize: 16; font.bold: true }
        Text { text: subtitle; color: Theme.textSecondary; font.family: Theme.bodyFamily; font.pixelSize: 12 }
    }
}
