import QtQuick
import QtQuick.Controls
import Viremo
import Viremo.Core

// Confirms the deletion of a private list.
ModalDialog {
    id: dialog
    objectName: "deletePlaylistDialog"
    property var playlistId
    property string playlistUrl
    property string playlistName
    signal confirmed(var id, string url)
    required property IptvLobbyScreenState lobby
    width: Math.min(480, parent ? parent.width - 48 : 480)
    title: "Eliminar Lista"
    background: Rectangle { color: Theme.panel; radius: 20; border.color: Theme.danger; border.width: 1.5 }

    function openFor(card) {
        playlistId = card.id
        playlistUrl = card.url
        playlistName = card.name
        open()
    }
    openingFocus: cancelButton

    contentItem: Text {
        textFormat: Text.PlainText
        objectName: "deleteMessage"
        text: dialog.lobby.deleteMessage(dialog.playlistName)
        color: Theme.white
        wrapMode: Text.Wrap
        font.pixelSize: 14
    }
    footer: DialogButtonBox {
        background: Item {}
        Button { id: cancelButton; objectName: "deleteCancel"; text: "Cancelar"; onClicked: dialog.close() }
        Button { objectName: "deleteConfirm"; text: "Eliminar"; highlighted: true; palette.button: Theme.danger
                 onClicked: { dialog.close(); dialog.confirmed(dialog.playlistId, dialog.playlistUrl) } }
    }
}
