import QtQuick
import Viremo.Core

// One option of the start-mode screen: icon circle, title, two-line description, chevron.
FocusTile {
    id: card
    property color cardColor: Theme.white
    property string icon
    property string title
    property string description

    drawFocusLook: false
    implicitHeight: 92
    radius: 20

    function tint(a) { return Theme.tint(cardColor, a) }

    MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: card.activated() }

    Rectangle {
        id: box
        anchors.fill: parent
        radius: 20
        border.width: card.focused ? 2.2 : 1.2
        border.color: card.focused ? card.cardColor : card.tint(0.15)
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: Theme.panel }
            GradientStop { position: 1; color: Theme.panelHighlight }
        }
        Behavior on border.width { NumberAnimation { duration: 200 } }

        Rectangle {
            id: circle
            x: 20
            anchors.verticalCenter: parent.verticalCenter
            width: 52; height: 52; radius: 26
            color: card.tint(card.focused ? 0.20 : 0.08)
            border.width: 1
            border.color: card.focused ? card.cardColor : card.tint(0.30)
            Icon { objectName: "cardIcon"; anchors.centerIn: parent; name: card.icon; size: 24; color: card.cardColor }
        }
        Column {
            anchors.left: circle.right
            anchors.leftMargin: 16
            anchors.right: chevron.left
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4
            Text {
                textFormat: Text.PlainText
                text: card.title
                color: Theme.white
                font.family: Theme.bodyFamily
                font.pixelSize: 16
                font.bold: true
            }
            Text {
                textFormat: Text.PlainText
                width: parent.width
                text: card.description
                color: Theme.tint(Theme.white, card.focused ? 0.70 : 0.38)
                font.family: Theme.bodyFamily
                font.pixelSize: 11
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
        }
        Icon {
            id: chevron
            anchors.right: parent.right
            anchors.rightMargin: 20
            anchors.verticalCenter: parent.verticalCenter
            name: Icons.chevronRight
            size: 28
            color: card.focused ? card.cardColor : Theme.tint(Theme.white, 0.24)
        }
    }
}
