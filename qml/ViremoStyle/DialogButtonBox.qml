import QtQuick
import QtQuick.Templates as T
import Viremo.Core

// A dialog's buttons in a row at the right, on the dialog's own panel.
T.DialogButtonBox {
    id: control
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    spacing: 12
    padding: 24
    topPadding: 12
    alignment: Qt.AlignRight

    delegate: Button {}
    contentItem: ListView {
        implicitWidth: contentWidth
        implicitHeight: Theme.buttonMinHeight
        model: control.contentModel
        spacing: control.spacing
        orientation: ListView.Horizontal
        boundsBehavior: Flickable.StopAtBounds
        snapMode: ListView.SnapToItem
    }
    background: Item {}
}
