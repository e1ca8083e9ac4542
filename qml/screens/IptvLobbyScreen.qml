import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Viremo
import Viremo.Core

// The playlist lobby: private lists, the built-in public lists and the device link.
FocusScope {
    id: screen
    objectName: "IptvLobbyScreen"
    property bool fromMenu: false
    property bool returnToPlayer: false

    IptvLobbyScreenState {
        id: lobby
        fromMenu: screen.fromMenu
        returnToPlayer: screen.returnToPlayer
    }
    // Qt.callLater is a method; Qt 6.4's own type description lists it as a property.
    Component.onCompleted: Qt.callLater(lobby.start) // qmllint disable type

    Rectangle { anchors.fill: parent; color: Theme.background }

    // App bar: pointer only (its controls take no keyboard focus).
    Rectangle {
        id: appBar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 64
        color: Theme.night
        z: 10
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            spacing: 12
            ToolButton {
                objectName: "lobbyBack"
                visible: screen.fromMenu
                focusPolicy: Qt.NoFocus
                text: Icons.back
                font.family: Icons.family
                font.pixelSize: 24
                onClicked: Navigator.pop()
            }
            Text {
                textFormat: Text.PlainText
                text: "IPTV VIREMO"
                color: Theme.white
                font.family: Theme.displayFamily
                font.pixelSize: 20
                font.weight: Font.Black
                Layout.fillWidth: true
            }
            DevicePanel {
                objectName: "devicePanel"
                deviceId: lobby.deviceId
                deviceKey: lobby.deviceKey
                onClicked: qrDialog.open()
            }
            ToolButton {
                objectName: "refreshButton"
                focusPolicy: Qt.NoFocus
                text: Icons.refresh
                font.family: Icons.family
                font.pixelSize: 24
                ToolTip.visible: hovered
                ToolTip.text: "Actualizar Listas"
                onClicked: lobby.reload()
            }
        }
    }

    Flickable {
        id: body
        objectName: "lobbyBody"
        anchors { left: parent.left; right: parent.right; top: appBar.bottom; bottom: parent.bottom }
        contentWidth: width
        contentHeight: column.implicitHeight + 48
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: column
            x: 24
            y: 24
            width: body.width - 48
            spacing: 20

            Column {
                id: header
                spacing: 4
                NumberAnimation on opacity { from: 0; to: 1; duration: 600 }
                Text { textFormat: Text.PlainText; text: "MIS LISTAS DE CANALES"; color: Theme.accent; font.family: Theme.bodyFamily; font.pixelSize: 12; font.bold: true; font.letterSpacing: 1.5 }
                Text { textFormat: Text.PlainText; text: "IPTV Viremo"; color: Theme.white; font.family: Theme.displayFamily; font.pixelSize: 28; font.bold: true }
            }

            BusyIndicator {
                objectName: "lobbySpinner"
                visible: lobby.isLoading
                running: visible
                anchors.horizontalCenter: parent.horizontalCenter
                palette.dark: Theme.accent
            }

            Column {
                id: privateGroup
                objectName: "privateGroup"
                visible: !lobby.isLoading
                width: parent.width
                spacing: 16
                SectionHeader { icon: Icons.lock; accent: Theme.accent; title: "MIS LISTAS PRIVADAS"; subtitle: "Tus listas de reproducción personalizadas M3U" }
                PlaylistGrid {
                    objectName: "privateGrid"
                    visible: lobby.privatePlaylists.length > 0
                    width: parent.width
                    lobby: lobby
                    cards: lobby.privatePlaylists
                    autofocusFirst: true
                    onSelect: (id, url) => lobby.selectPlaylistAction(id, url)
                    onEdit: (card) => editDialog.openFor(card)
                    onRemove: (card) => deleteDialog.openFor(card)
                }
                EmptyPrivatePanel {
                    objectName: "emptyPrivatePanel"
                    visible: lobby.privatePlaylists.length === 0
                    width: parent.width
                    deviceId: lobby.deviceId
                    deviceKey: lobby.deviceKey
                    uploadAddress: lobby.uploadAddress
                    linkText: lobby.uploadLinkText
                    onReload: lobby.reload()
                    onOpenUpload: lobby.openUploadPage(false)
                }
            }

            Column {
                id: systemGroup
                objectName: "systemGroup"
                visible: !lobby.isLoading && lobby.systemPlaylists.length > 0
                width: parent.width
                spacing: 16
                SectionHeader { icon: Icons.publicList; accent: Theme.gold; title: "LISTAS PÚBLICAS RECOMENDADAS"; subtitle: "Canales libres en abierto y televisión pública gratis" }
                PlaylistGrid {
                    objectName: "systemGrid"
                    width: parent.width
                    lobby: lobby
                    cards: lobby.systemPlaylists
                    autofocusFirst: lobby.privatePlaylists.length === 0
                    onSelect: (id, url) => lobby.selectPlaylistAction(id, url)
                }
            }
        }
    }

    ParsingOverlay {
        objectName: "parsingOverlay"
        anchors { left: parent.left; right: parent.right; top: appBar.bottom; bottom: parent.bottom }
        visible: lobby.isParsing
    }

    QrDialog {
        id: qrDialog
        deviceId: lobby.deviceId
        deviceKey: lobby.deviceKey
        uploadAddress: lobby.uploadAddress
        linkText: lobby.uploadLinkText
        onSync: lobby.syncFromCloud()
        onOpenUpload: (fromLink) => lobby.openUploadPage(fromLink)
    }
    EditPlaylistDialog {
        id: editDialog
        lobby: lobby
        onSave: (id, playlistUrl, name, url) => lobby.saveEdit(id, playlistUrl, name, url)
    }
    DeletePlaylistDialog {
        id: deleteDialog
        lobby: lobby
        onConfirmed: (id, url) => lobby.confirmDelete(id, url)
    }
}
