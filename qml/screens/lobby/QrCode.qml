import QtQuick
import Viremo.Core

// A QR code of a text on a white rounded tile; a tap asks to open it.
Rectangle {
    id: tile
    property string text
    property int size: 160
    signal tapped()
    width: size + 16; height: size + 16
    radius: 12
    color: Theme.white
    Image {
        anchors.centerIn: parent
        width: tile.size; height: tile.size
        sourceSize.width: tile.size
        sourceSize.height: tile.size
        source: tile.text.length ? "image://qr/" + encodeURIComponent(tile.text) : ""
        smooth: false
        cache: false
    }
    MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: tile.tapped() }
}
