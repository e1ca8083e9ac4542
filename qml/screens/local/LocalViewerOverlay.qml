import QtQuick
import Viremo
import Viremo.Core

// The two overlay controls of the video and picture viewers: a round back button
// (top left) and a chip with the file's name (top centre). They fade over 250 ms and
// take no pointer input while hidden.
Item {
    id: overlay
    required property LocalOverlayControls controls
    required property string name
    signal back()

    readonly property bool shown: controls.showControls
    // Hidden is not quite 0: arrow navigation skips fully transparent items, and the
    // key-down that brings the controls back must also be able to move focus onto them.
    opacity: shown ? 1 : 0.001
    Behavior on opacity { NumberAnimation { duration: 250 } }

    LocalRoundButton {
        objectName: "backButton"
        x: 24
        y: 24
        glyph: Icons.back
        glyphSize: 24
        glyphColor: Theme.white
        accentColor: Theme.white
        fill: Theme.tint(Theme.black, 0.5)
        toolTip: "Volver"
        acceptsPointer: overlay.shown
        onActivated: overlay.back()
    }

    Rectangle {
        objectName: "nameChip"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 32
        width: Math.min(nameText.implicitWidth + 32, parent.width - 160)
        height: nameText.implicitHeight + 16
        radius: height / 2
        color: Theme.tint(Theme.black, 0.5)
        Text {
            id: nameText
            textFormat: Text.PlainText
            anchors.centerIn: parent
            width: Math.min(implicitWidth, parent.width - 32)
            text: overlay.name
            color: Theme.white
            font.bold: true
            font.pixelSize: 16
            elide: Text.ElideMiddle
        }
    }
}
