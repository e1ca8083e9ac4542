import QtQuick
import QtQuick.Controls
import Viremo
import Viremo.Core

// Edit the name and address of a private list. Checks run only on "Guardar".
ModalDialog {
    id: dialog
    objectName: "editPlaylistDialog"
    property var playlistId
    property string playlistUrl // the address the list has now: with the id it names the list
    property string nameError
    property string urlError
    signal save(var id, string playlistUrl, string name, string url)
    required property IptvLobbyScreenState lobby
    width: Math.min(520, parent ? parent.width - 48 : 520)
    title: "Editar Lista IPTV (M3U)"
    background: Rectangle { color: Theme.panel; radius: 20; border.color: Theme.gold; border.width: 1.5 }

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

    // The fields are built with the dialog: the dialog reads and fills them by id.
    // By keyboard alone: Enter in a field goes on to the next field, from the last one to
    // "Guardar"; Up and Down leave a field for the control above or below it.
    contentItem: Column { // qmllint disable deferred-property-id
        spacing: 10
        Row {
            spacing: 8
            Icon { objectName: "editNameIcon"; name: Icons.edit; color: Theme.gold; size: 18; anchors.verticalCenter: parent.verticalCenter }
            Text { textFormat: Text.PlainText; objectName: "editNameLabel"; text: "Nombre de la Lista"; color: Theme.textSecondary; font.pixelSize: 13; anchors.verticalCenter: parent.verticalCenter }
        }
        TextField {
            id: nameField
            objectName: "editName"
            width: parent.width
            Keys.onReturnPressed: urlField.forceActiveFocus()
            Keys.onEnterPressed: urlField.forceActiveFocus()
            Keys.onUpPressed: (event) => { event.accepted = ArrowFocus.moveFrom(nameField, Qt.Key_Up) }
            Keys.onDownPressed: (event) => { event.accepted = ArrowFocus.moveFrom(nameField, Qt.Key_Down) }
        }
        Text { textFormat: Text.PlainText; objectName: "editNameError"; visible: dialog.nameError.length > 0; text: dialog.nameError; color: Theme.error; font.pixelSize: 12 }
        Row {
            spacing: 8
            Icon { objectName: "editUrlIcon"; name: Icons.link; color: Theme.gold; size: 18; anchors.verticalCenter: parent.verticalCenter }
            Text { textFormat: Text.PlainText; objectName: "editUrlLabel"; text: "URL de la Lista (.m3u / .m3u8)"; color: Theme.textSecondary; font.pixelSize: 13; anchors.verticalCenter: parent.verticalCenter }
        }
        TextField {
            id: urlField
            objectName: "editUrl"
            width: parent.width
            Keys.onReturnPressed: saveButton.forceActiveFocus()
            Keys.onEnterPressed: saveButton.forceActiveFocus()
            Keys.onUpPressed: (event) => { event.accepted = ArrowFocus.moveFrom(urlField, Qt.Key_Up) }
            Keys.onDownPressed: (event) => { event.accepted = ArrowFocus.moveFrom(urlField, Qt.Key_Down) }
        }
        Text { textFormat: Text.PlainText; objectName: "editUrlError"; visible: dialog.urlError.length > 0; text: dialog.urlError; color: Theme.error; font.pixelSize: 12 }
    }
    footer: DialogButtonBox {
        background: Item {}
        Button {
            objectName: "editCancel"
            text: "Cancelar"
            onClicked: { nameField.text = ""; urlField.text = ""; dialog.close() }
        }
        Button {
            id: saveButton
            objectName: "editSave"
            text: "Guardar"
            highlighted: true
            palette.button: Theme.gold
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
