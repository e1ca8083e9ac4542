import QtQuick
import QtQuick.Controls
import "../../theme"

// Edit the name and address of a private list. Checks run only on "Guardar".
Dialog {
    id: dialog
    objectName: "editPlaylistDialog"
    property var playlistId
    property string playlistUrl // the address the list has now: with the id it names the list
    property string nameError
    property string urlError
    signal save(var id, string playlistUrl, string name, string url)
    property var lobby
    modal: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(520, parent ? parent.width - 48 : 520)
    title: "Editar Lista IPTV (M3U)"
    background: Rectangle { color: "#0F1322"; radius: 20; border.color: "#FFB300"; border.width: 1.5 }

    function openFor(card) {
        playlistId = card.id
        playlistUrl = card.url
        nameField.text = card.name
        urlField.text = card.url
        nameError = ""
        urlError = ""
        open()
        nameField.forceActiveFocus()
    }

    contentItem: Column {
        spacing: 10
        TextField { id: nameField; objectName: "editName"; width: parent.width; placeholderText: "Nombre de la Lista" }
        Text { objectName: "editNameError"; visible: dialog.nameError.length > 0; text: dialog.nameError; color: "#FF3E00"; font.pixelSize: 12 }
        TextField { id: urlField; objectName: "editUrl"; width: parent.width; placeholderText: "URL de la Lista (.m3u / .m3u8)" }
        Text { objectName: "editUrlError"; visible: dialog.urlError.length > 0; text: dialog.urlError; color: "#FF3E00"; font.pixelSize: 12 }
    }
    footer: DialogButtonBox {
        background: Item {}
        Button {
            objectName: "editCancel"
            text: "Cancelar"
            onClicked: { nameField.text = ""; urlField.text = ""; dialog.close() }
        }
        Button {
            objectName: "editSave"
            text: "Guardar"
            highlighted: true
            palette.button: "#FFB300"
            onClicked: {
                dialog.nameError = dialog.lobby.validateName(nameField.text)
                dialog.urlError = dialog.lobby.validateUrl(urlField.text)
                if (dialog.nameError.length || dialog.urlError.length)
                    return
                const name = nameField.text, url = urlField.text
                dialog.close()
                nameField.text = ""
                urlField.text = ""
                dialog.save(dialog.playlistId, dialog.playlistUrl, name, url)
            }
        }
    }
}
