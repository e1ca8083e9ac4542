import QtQuick
import QtQuick.Templates as T
import Viremo.Core

// Dialogs on the dark panel: the title in white on the panel itself (no strip), the
// buttons right-aligned below, the screen behind darkened.
T.Dialog {
    id: control
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            contentWidth + leftPadding + rightPadding,
                            implicitHeaderWidth,
                            implicitFooterWidth)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding
                             + (implicitHeaderHeight > 0 ? implicitHeaderHeight + spacing : 0)
                             + (implicitFooterHeight > 0 ? implicitFooterHeight + spacing : 0))
    padding: 24
    topPadding: 8

    background: Rectangle {
        color: Theme.panel
        radius: 20
        border.width: 1
        border.color: Theme.tint(Theme.white, 0.1)
    }
    header: Text {
        textFormat: Text.PlainText
        objectName: "dialogTitle"
        text: control.title
        visible: control.title.length > 0
        color: Theme.textPrimary
        font: Theme.titleLarge
        elide: Text.ElideRight
        leftPadding: 24
        rightPadding: 24
        topPadding: 22
        bottomPadding: 8
    }
    footer: DialogButtonBox {
        visible: count > 0
    }
    T.Overlay.modal: Rectangle { color: Theme.modalBarrier }
    T.Overlay.modeless: Rectangle { color: Theme.modelessBarrier }
}
