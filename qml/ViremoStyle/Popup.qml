import QtQuick
import QtQuick.Templates as T
import Viremo.Core

// Pop-ups on the dark panel; the modal barrier darkens the screen behind.
T.Popup {
    id: control
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            contentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding)
    padding: 16

    background: Rectangle {
        color: Theme.dialog
        radius: 20
        border.width: 1
        border.color: Theme.tint(Theme.white, 0.1)
    }
    T.Overlay.modal: Rectangle { color: Theme.modalBarrier }
    T.Overlay.modeless: Rectangle { color: Theme.modelessBarrier }
}
