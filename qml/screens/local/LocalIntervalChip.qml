import QtQuick
import Viremo.Core

// One interval choice of the slideshow ("5s"): amber tint and text when chosen,
// an amber border when focused.
FocusTile {
    id: chip
    property int seconds
    property bool chosen: false
    // Off while the overlay is hidden: taps fall through to the page.
    property bool acceptsPointer: true

    drawFocusLook: false
    implicitWidth: 56
    implicitHeight: 36

    Rectangle {
        anchors.fill: parent
        radius: 18
        color: chip.chosen ? Theme.tint(Theme.localPhoto, 0.25) : Theme.tint(Theme.white, 0.08)
        border.width: chip.focused ? 2 : 0
        border.color: Theme.localPhoto
    }
    Text {
        textFormat: Text.PlainText
        anchors.centerIn: parent
        text: chip.seconds + "s"
        color: chip.chosen ? Theme.localPhoto : Theme.white
        font.pixelSize: 14
        font.bold: chip.chosen
    }
    MouseArea { anchors.fill: parent; enabled: chip.acceptsPointer; cursorShape: Qt.PointingHandCursor; onClicked: chip.activated() }
}
