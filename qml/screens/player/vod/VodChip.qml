import QtQuick
import Viremo.Core

// A small rounded label (year, duration, category).
Rectangle {
    id: chip
    property string text
    visible: text !== ""
    width: label.width + 16
    height: 24
    radius: 12
    color: Theme.tint(Theme.white, 0.1)
    Text { id: label; textFormat: Text.PlainText; anchors.centerIn: parent; text: chip.text; color: Theme.white; font.pixelSize: 12 }
}
