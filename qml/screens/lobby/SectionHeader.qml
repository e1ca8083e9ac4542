import QtQuick
import Viremo.Core

Row {
    id: header
    property string icon
    property color accent
    property string title
    property string subtitle
    spacing: 12
    Rectangle {
        width: 40; height: 40; radius: 12
        color: Theme.tint(header.accent, 0.12)
        Icon { anchors.centerIn: parent; name: header.icon; size: 22; color: header.accent }
    }
    Column {
        spacing: 2
        Text { textFormat: Text.PlainText; text: header.title; color: Theme.white; font.family: Theme.bodyFamily; font.pixelSize: 16; font.bold: true }
        Text { textFormat: Text.PlainText; text: header.subtitle; color: Theme.textSecondary; font.family: Theme.bodyFamily; font.pixelSize: 12 }
    }
}
