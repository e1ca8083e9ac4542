import QtQuick
import Viremo.Core

// A poster card: the poster (or a placeholder with the name) and the name under it.
// A focus stop of its own (activated by Select, Enter, Numpad Enter or a tap); highlighted in
// the accent while focused, in amber when selected.
FocusTile {
    id: card
    property string name
    property string logoUrl
    property bool showCaption: true
    drawFocusLook: false

    readonly property bool highlighted: activeFocus || selected
    readonly property color highlight: activeFocus ? Theme.accent : Theme.gold
    scale: highlighted ? 1.05 : 1.0
    Behavior on scale { NumberAnimation { duration: 200 } }

    Rectangle { // the soft glow of the highlighted card
        objectName: "posterGlow"
        anchors.fill: poster
        anchors.margins: -4
        radius: poster.radius + 4
        color: Theme.transparent
        border.width: 4
        border.color: Theme.tint(card.highlight, 0.3)
        visible: card.highlighted
    }
    Rectangle {
        id: poster
        width: parent.width
        height: card.showCaption ? parent.height - caption.height - 8 : parent.height
        radius: 12
        color: Theme.slate
        border.width: card.highlighted ? 2 : 1
        border.color: card.highlighted ? card.highlight : Theme.tint(Theme.white, 0.1)
        clip: true
        Image {
            id: image
            anchors.fill: parent
            anchors.margins: 1
            source: card.logoUrl
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
            visible: status === Image.Ready
        }
        Column { // the placeholder: a film icon and the name on a dark slate tile
            visible: !image.visible
            anchors.centerIn: parent
            width: parent.width - 16
            spacing: 8
            Icon {
                objectName: "posterFilmIcon"
                anchors.horizontalCenter: parent.horizontalCenter
                name: Icons.movie
                size: 36
                color: Theme.tint(Theme.white, 0.3)
            }
            Text {
                width: parent.width
                text: card.name
                textFormat: Text.PlainText
                color: Theme.tint(Theme.white, 0.6)
                font.pixelSize: 11
                font.bold: true
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignHCenter
            }
        }
        MouseArea { anchors.fill: parent; onClicked: card.activated() }
    }
    Text {
        id: caption
        objectName: "posterCaption"
        textFormat: Text.PlainText
        visible: card.showCaption
        anchors.top: poster.bottom
        anchors.topMargin: 8
        width: parent.width
        text: card.name
        elide: Text.ElideRight
        color: card.highlighted ? Theme.white : Theme.tint(Theme.white, 0.7)
        font.bold: card.highlighted
        font.pixelSize: 12
    }
}
