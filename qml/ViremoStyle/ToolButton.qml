import QtQuick
import QtQuick.Templates as T
import Viremo.Core

// Flat icon buttons of the bars: white on the bar, 20 % orange hover, orange focus ring.
T.ToolButton {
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
        implicitWidth: 44
        implicitHeight: 44
        radius: 12
        color: control.down ? Theme.pressed : control.hovered ? Theme.hover : Theme.transparent
        border.width: control.activeFocus ? 2 : 0
        border.color: Theme.focus
    }
}
