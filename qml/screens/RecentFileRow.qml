import QtQuick
import Viremo.Core

// One entry of the local media history: its kind's icon, name over path, and an arrow.
// The kind's colour marks the icon and, when focused, the border.
FocusTile {
    id: row
    property string entryName
    property string entryPath
    property string entryType

    readonly property bool isPicture: entryType === "image" || entryType === "slideshow"
    readonly property color accent: isPicture ? Theme.localPhoto : entryType === "audio" ? Theme.localMusic : Theme.localVideo
    readonly property string icon: entryType === "image" ? Icons.image : entryType === "slideshow" ? Icons.burstMode
                                  : entryType === "audio" ? Icons.musicNote : Icons.play

    drawFocusLook: false
    implicitHeight: 64
    radius: 14

    MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: row.activated() }

    Rectangle {
        anchors.fill: parent
        radius: row.radius
        color: row.focused ? Theme.tint(row.accent, 0.10) : Theme.tint(Theme.white, 0.04)
        border.width: row.focused ? 2 : 1
        border.color: row.focused ? row.accent : Theme.tint(Theme.white, 0.08)

        Rectangle {
            id: badge
            x: 14
            anchors.verticalCenter: parent.verticalCenter
            width: 38; height: 38; radius: 10
            color: Theme.tint(row.accent, 0.16)
            Text {
                textFormat: Text.PlainText
                anchors.centerIn: parent
                text: row.icon
                color: row.accent
                font.pixelSize: 20
                font.family: Icons.family
            }
        }
        Column {
            anchors.left: badge.right
            anchors.leftMargin: 14
            anchors.right: arrow.left
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 3
            Text {
                textFormat: Text.PlainText
                objectName: "recentName"
                width: parent.width
                text: row.entryName
                color: Theme.white
                font.family: Theme.bodyFamily
                font.pixelSize: 14
                font.bold: true
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Text {
                textFormat: Text.PlainText
                width: parent.width
                text: row.entryPath
                color: Theme.tint(Theme.white, 0.40)
                font.family: Theme.bodyFamily
                font.pixelSize: 12
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
        Icon {
            id: arrow
            textFormat: Text.PlainText
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            name: Icons.chevronRight
            color: row.focused ? row.accent : Theme.tint(Theme.white, 0.30)
            size: 24
        }
    }
}
