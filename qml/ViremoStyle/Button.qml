import QtQuick
import QtQuick.Templates as T
import Viremo.Core

// Large, remote-friendly buttons: never lower than 56, orange focus, 20 % orange hover.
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

    contentItem: Text {
        text: control.text
        font: control.font
        color: Theme.textPrimary
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    background: Rectangle {
        radius: Theme.buttonRadius
        color: control.down ? Theme.pressed
             : control.highlighted ? Theme.primary
             : control.hovered ? Theme.hover : Theme.surface
        border.width: control.activeFocus ? 3 : 1
        border.color: control.activeFocus ? Theme.focus : Theme.tint(Theme.white, 0.12)
    }
}
