import QtQuick
import QtQuick.Templates as T
import Viremo.Core

// Large, remote-friendly buttons: never lower than 56, orange focus, 20 % orange hover.
// A highlighted button is filled with its palette's button colour (orange unless the view
// names another: amber for "Guardar", red for "Eliminar"). `icon.name` carries a glyph of
// the icon table (Icons.refresh), drawn before the label.
T.Button {
    id: control
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(Theme.buttonMinHeight, implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    leftPadding: Theme.buttonHorizontalPadding
    rightPadding: Theme.buttonHorizontalPadding
    topPadding: 12
    bottomPadding: 12
    focusPolicy: Qt.StrongFocus
    font: Theme.bodyLarge
    palette.button: Theme.primary

    contentItem: GlyphLabel {
        glyph: control.icon.name
        text: control.text
        font: control.font
        color: Theme.textPrimary
    }
    background: Rectangle {
        radius: Theme.buttonRadius
        color: control.highlighted ? (control.down ? Qt.darker(control.palette.button, 1.2) : control.palette.button)
             : control.down ? Theme.pressed
             : control.hovered ? Theme.hover : Theme.surface
        border.width: control.activeFocus ? 3 : 1
        border.color: control.activeFocus ? (control.highlighted ? Theme.white : Theme.focus) : Theme.tint(Theme.white, 0.12)
    }
}
