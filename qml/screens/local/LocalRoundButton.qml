import QtQuick
import QtQuick.Controls
import Viremo.Core

// A round button a remote reaches: a glyph in a circle, a ring in the accent when
// focused. A click or one press of Select/Enter runs `activated` once.
FocusTile {
    id: button
    property string glyph
    property real glyphSize: 36
    property color glyphColor: Theme.tint(Theme.white, 0.6)
    property color accentColor: Theme.localPhoto
    property color fill: Theme.tint(Theme.black, 0.35)
    property string toolTip
    // Off while the overlay is hidden: taps fall through to the page.
    property bool acceptsPointer: true

    drawFocusLook: false
    implicitWidth: glyphSize + 28
    implicitHeight: glyphSize + 28

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: button.fill
        border.width: button.focused ? 3 : 0
        border.color: button.accentColor
    }
    Text {
        textFormat: Text.PlainText
        anchors.centerIn: parent
        text: button.glyph
        color: button.focused ? button.accentColor : button.glyphColor
        font.pixelSize: button.glyphSize
        font.family: Icons.family
    }
    MouseArea {
        id: pointer
        anchors.fill: parent
        enabled: button.acceptsPointer
        hoverEnabled: button.toolTip.length > 0
        cursorShape: Qt.PointingHandCursor
        onClicked: button.activated()
    }
    ToolTip.visible: button.toolTip.length > 0 && pointer.containsMouse
    ToolTip.text: button.toolTip
}
