import QtQuick
import QtQuick.Templates as T
import Viremo.Core

// Side drawers on the dark chrome; the screen behind is darkened.
T.Drawer {
    id: control
    parent: T.Overlay.overlay
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            contentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding)
    enter: Transition { SmoothedAnimation { velocity: 5 } }
    exit: Transition { SmoothedAnimation { velocity: 5 } }

    background: Rectangle { color: Theme.chrome }
    T.Overlay.modal: Rectangle { color: Theme.modalBarrier }
    T.Overlay.modeless: Rectangle { color: Theme.modelessBarrier }
}
