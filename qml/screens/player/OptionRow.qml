import QtQuick
import Viremo.Core

// One numbered hint of the playback error panel: an orange number badge, then the title over the description.
Row {
    id: row
    property string number
    property string title
    property string description
    spacing: 12

    Rectangle {
        width: 24; height: 24; radius: 12
        color: Theme.accent
        Text { textFormat: Text.PlainText; anchors.centerIn: parent; text: row.number; color: Theme.white; font.bold: true; font.pixelSize: 12 }
    }
    Column {
        width: row.width - 36
        spacing: 2
        Text { textFormat: Text.PlainText; width: parent.width; text: row.title; color: Theme.white; font.bold: true; font.pixelSize: 14; wrapMode: Text.WordWrap }
        Text { textFormat: Text.PlainText; width: parent.width; text: row.description; color: Theme.tint(Theme.white, 0.6); font.pixelSize: 12; wrapMode: Text.WordWrap }
    }
}
