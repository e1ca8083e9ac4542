import QtQuick
import QtQuick.Templates as T
import Viremo.Core

// Small round buttons on cards: a faint white disc, orange tint and ring when focused.
T.RoundButton {
    id: control
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    padding: 8
    font: Theme.bodyLarge

    contentItem: Text {
        textFormat: Text.PlainText
        text: control.text
        font: control.font
        color: control.activeFocus ? Theme.focus : Theme.textPrimary
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        implicitWidth: 40
        implicitHeight: 40
        radius: control.radius
        color: control.down ? Theme.pressed
             : control.activeFocus || control.hovered ? Theme.hover : Theme.tint(Theme.white, 0.06)
        border.width: control.activeFocus ? 2 : 1
        border.color: control.activeFocus ? Theme.focus : Theme.tint(Theme.white, 0.12)
    }
}
