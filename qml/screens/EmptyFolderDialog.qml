import QtQuick
import QtQuick.Controls
import Viremo.Core

// Said when a picked folder holds no picture.
ModalDialog {
    id: dialog
    objectName: "emptyFolderDialog"
    width: Math.min(440, parent ? parent.width - 48 : 440)
    title: "Carpeta Vacía"
    background: Rectangle { color: Theme.panel; radius: 20; border.color: Theme.tint(Theme.white, 0.12); border.width: 1 }
    onOpened: okButton.forceActiveFocus()

    header: Text {
        textFormat: Text.PlainText
        topPadding: 24
        leftPadding: 24
        text: dialog.title
        color: Theme.white
        font.family: Theme.displayFamily
        font.pixelSize: 18
        font.bold: true
    }
    contentItem: Column { // qmllint disable deferred-property-id
        spacing: 18
        Text {
            textFormat: Text.PlainText
            width: parent.width
            text: "No se encontraron imágenes (.jpg, .png, etc.) en la carpeta seleccionada."
            color: Theme.tint(Theme.white, 0.75)
            font.family: Theme.bodyFamily
            font.pixelSize: 14
            wrapMode: Text.Wrap
        }
        LocalActionButton {
            id: okButton
            objectName: "emptyFolderOk"
            anchors.right: parent.right
            text: "Entendido"
            accent: Theme.localPhoto
            onActivated: dialog.close()
        }
    }
}
