import QtQuick
import QtQuick.Controls
import Viremo.Core

// Photos: one picture, or a whole folder as a slideshow. No cancel button: Back or a
// click outside dismisses it like any dialog.
ModalDialog {
    id: dialog
    objectName: "photoOptionsDialog"
    signal singlePhoto()
    signal folderSlideshow()

    width: Math.min(460, parent ? parent.width - 48 : 460)
    background: Rectangle { color: Theme.panel; radius: 20; border.color: Theme.tint(Theme.localPhoto, 0.40); border.width: 1.5 }
    onOpened: singleButton.forceActiveFocus()

    header: Row {
        topPadding: 24
        leftPadding: 24
        spacing: 12
        Icon { name: Icons.photoLibrary; color: Theme.localPhoto; size: 24; anchors.verticalCenter: parent.verticalCenter }
        Text {
            textFormat: Text.PlainText
            text: "OPCIONES DE FOTOS"
            color: Theme.white
            font.family: Theme.displayFamily
            font.pixelSize: 18
            font.bold: true
            anchors.verticalCenter: parent.verticalCenter
        }
    }
    contentItem: Column { // qmllint disable deferred-property-id
        spacing: 14
        Text {
            textFormat: Text.PlainText
            width: parent.width
            text: "¿Qué deseas hacer con tus imágenes locales?"
            color: Theme.tint(Theme.white, 0.75)
            font.family: Theme.bodyFamily
            font.pixelSize: 14
            wrapMode: Text.Wrap
        }
        LocalActionButton {
            id: singleButton
            objectName: "singlePhotoButton"
            width: parent.width
            text: "Ver Foto Individual"
            accent: Theme.white
            onActivated: { dialog.close(); dialog.singlePhoto() }
        }
        LocalActionButton {
            objectName: "folderSlideshowButton"
            width: parent.width
            text: "Reproducir Carpeta (Diaporama)"
            accent: Theme.localPhoto
            filled: true
            onActivated: { dialog.close(); dialog.folderSlideshow() }
        }
    }
}
