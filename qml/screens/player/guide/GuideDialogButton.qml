import QtQuick
import Viremo.Core

// A button of the programme dialog: filled in its colour, or outlined; focused it turns white
// with its text in the dialog's dark colour, or in its own colour when `keepsColour`.
FocusTile {
    id: button

    required property string label
    property string glyph: ""
    property color colour: Theme.focusTint
    property bool outlined: false
    property bool keepsColour: false

    width: parent ? parent.width : 200
    height: 46
    drawFocusLook: false
    TapHandler { onTapped: button.activated() }

    Rectangle {
        anchors.fill: parent
        radius: 10
        color: button.focused ? Theme.white : button.outlined ? Theme.transparent : button.colour
        border.width: button.outlined || button.focused ? 2 : 0
        border.color: button.focused ? Theme.white : button.outlined ? button.colour : Theme.transparent
    }
    Row {
        anchors.centerIn: parent
        spacing: 8
        Text {
            textFormat: Text.PlainText
            visible: button.glyph !== ""
            anchors.verticalCenter: parent.verticalCenter
            text: button.glyph
            color: label.color
            font.family: Icons.family
            font.pixelSize: 18
        }
        Text {
            id: label
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            text: button.label
            color: !button.focused ? (button.outlined ? button.colour : Theme.white)
                                   : button.keepsColour ? button.colour : Theme.dialog
            font.family: Theme.bodyFamily
            font.pixelSize: 14
            font.bold: true
        }
    }
}
