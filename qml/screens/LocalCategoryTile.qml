import QtQuick
import Viremo.Core

// One kind of local media on the browser: icon circle, title, one-line subtitle, arrow.
// Focused, it shows a 2 px border in its own colour over a tinted background.
FocusTile {
    id: tile
    property color accent: Theme.white
    property string icon
    property string title
    property string subtitle

    drawFocusLook: false
    implicitHeight: 84
    radius: 18

    MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: tile.activated() }

    Rectangle {
        anchors.fill: parent
        radius: tile.radius
        color: tile.focused ? Theme.tint(tile.accent, 0.14) : Theme.panel
        border.width: tile.focused ? 2 : 1
        border.color: tile.focused ? tile.accent : Theme.tint(tile.accent, 0.20)

        Rectangle {
            id: circle
            x: 18
            anchors.verticalCenter: parent.verticalCenter
            width: 48; height: 48; radius: 24
            color: Theme.tint(tile.accent, tile.focused ? 0.25 : 0.12)
            Icon { anchors.centerIn: parent; name: tile.icon; color: tile.accent; size: 26 }
        }
        Column {
            anchors.left: circle.right
            anchors.leftMargin: 16
            anchors.right: arrow.left
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4
            Text {
                textFormat: Text.PlainText
                text: tile.title
                color: Theme.white
                font.family: Theme.bodyFamily
                font.pixelSize: 16
                font.bold: true
                font.letterSpacing: 1
            }
            Text {
                textFormat: Text.PlainText
                width: parent.width
                text: tile.subtitle
                color: Theme.tint(Theme.white, tile.focused ? 0.70 : 0.45)
                font.family: Theme.bodyFamily
                font.pixelSize: 13
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
        Icon {
            id: arrow
            textFormat: Text.PlainText
            anchors.right: parent.right
            anchors.rightMargin: 20
            anchors.verticalCenter: parent.verticalCenter
            name: Icons.chevronRight
            color: tile.focused ? tile.accent : Theme.tint(Theme.white, 0.30)
            size: 28
        }
    }
}
