import QtQuick
import QtQuick.Controls
import Viremo
import Viremo.Core

// "Estado del Dispositivo": this device's identity for the portal, its upload page and a reload.
ModalDialog {
    id: dialog
    objectName: "deviceStatusDialog"

    required property IptvPlayerScreenState screenState
    readonly property RailDialogsController dialogs: dialog.screenState.railDialogs

    closePolicy: Popup.NoAutoClose
    visible: dialogs.isProfileOpen
    width: Math.min(660, parent ? parent.width - 40 : 660)
    onOpened: link.forceActiveFocus()

    // The body is built with the dialog (it is small); its parts are reached by id.
    contentItem: FocusScope { // qmllint disable deferred-property-id
        implicitHeight: Math.min(content.implicitHeight, 680)
        Keys.onEscapePressed: (event) => { dialog.dialogs.closeProfile(); event.accepted = true }
        Flickable {
            anchors.fill: parent
            contentHeight: content.implicitHeight
            clip: true
            Column {
                id: content
                width: parent.width
                spacing: 14
                Row {
                    spacing: 10
                    Icon { name: Icons.smartphone; color: Theme.accent; size: 24 }
                    Text { textFormat: Text.PlainText; text: "Estado del Dispositivo"; color: Theme.white; font: Theme.titleLarge }
                }
                Rectangle {
                    width: parent.width
                    height: ids.implicitHeight + 24
                    radius: 10
                    color: Theme.tint(Theme.white, 0.05)
                    Column {
                        id: ids
                        x: 12; y: 12
                        spacing: 8
                        Row {
                            spacing: 8
                            Text { textFormat: Text.PlainText; text: "MAC / Device ID:"; color: Theme.textSecondary; font.family: "monospace" }
                            TextEdit { readOnly: true; selectByMouse: true; text: dialog.dialogs.profileDeviceId; color: Theme.white; font.family: "monospace" }
                        }
                        Row {
                            spacing: 8
                            Text { textFormat: Text.PlainText; text: "PIN de Seguridad:"; color: Theme.textSecondary; font.family: "monospace" }
                            TextEdit {
                                objectName: "deviceStatusKey"
                                readOnly: true; selectByMouse: true
                                text: dialog.dialogs.profileKeyText
                                color: dialog.dialogs.profileHasKey ? Theme.gold : Theme.white
                                font.family: "monospace"
                            }
                        }
                    }
                }
                Rectangle { // the portal box: the upload page's link row
                    objectName: "deviceStatusPortalBox"
                    width: parent.width
                    height: link.height + 24
                    radius: 10
                    color: Theme.tint(Theme.white, 0.05)
                    border.color: Theme.tint(Theme.gold, 0.25)
                    FocusTile {
                        id: link
                        objectName: "deviceStatusLink"
                        x: 12; y: 12
                        width: parent.width - 24
                        height: 44
                        onActivated: dialog.dialogs.openUploadLink()
                        TapHandler { onTapped: link.activated() }
                        Icon {
                            id: linkIcon
                            objectName: "deviceStatusLinkIcon"
                            x: 12
                            anchors.verticalCenter: parent.verticalCenter
                            name: Icons.link
                            size: 20
                            color: Theme.gold
                        }
                        Text {
                            textFormat: Text.PlainText
                            anchors.verticalCenter: parent.verticalCenter
                            anchors.left: linkIcon.right; anchors.leftMargin: 8
                            anchors.right: parent.right; anchors.rightMargin: 12
                            text: dialog.dialogs.profileLinkText
                            elide: Text.ElideRight
                            color: Theme.gold
                            font.underline: true
                        }
                    }
                }
                Row {
                    anchors.right: parent.right
                    spacing: 12
                    FocusTile {
                        id: reload
                        width: 190; height: 44
                        onActivated: dialog.dialogs.reloadFromProfile()
                        TapHandler { onTapped: reload.activated() }
                        Row { anchors.centerIn: parent; spacing: 6; Icon { name: Icons.refresh; size: 18; anchors.verticalCenter: parent.verticalCenter } Text { textFormat: Text.PlainText; text: "Recargar Datos"; color: Theme.white; font.bold: true; anchors.verticalCenter: parent.verticalCenter } }
                    }
                    FocusTile {
                        id: close
                        width: 130; height: 44
                        onActivated: dialog.dialogs.closeProfile()
                        TapHandler { onTapped: close.activated() }
                        Text { textFormat: Text.PlainText; anchors.centerIn: parent; text: "Cerrar"; color: Theme.white; font.bold: true }
                    }
                }
            }
        }
    }
}
