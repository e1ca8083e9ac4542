import QtQuick
import QtQuick.Controls
import Viremo.Core

// The device link as a QR code, the identity and the web address.
ModalDialog {
    id: dialog
    objectName: "qrDialog"
    property string deviceId
    property string deviceKey
    property string uploadAddress
    property string linkText
    signal sync()
    signal openUpload(bool fromLink)
    width: 420 + leftPadding + rightPadding
    height: Math.min(implicitHeight, 520 + topPadding + bottomPadding + (header ? header.height : 0) + (footer ? footer.height : 0))
    title: "Cargar Listas desde la Web"
    header: Row {
        leftPadding: 24; topPadding: 22; bottomPadding: 8; spacing: 10
        Icon { name: Icons.cast; color: Theme.accent; size: 24; anchors.verticalCenter: parent.verticalCenter }
        Text { textFormat: Text.PlainText; text: dialog.title; color: Theme.white; font: Theme.titleLarge; anchors.verticalCenter: parent.verticalCenter }
    }
    background: Rectangle { color: Theme.panel; radius: 20; border.color: Theme.tint(Theme.white, 0.1) }

    // The body is built with the dialog (it is small); its parts are reached by id.
    contentItem: Flickable { // qmllint disable deferred-property-id
        implicitHeight: Math.min(content.implicitHeight, 520)
        contentHeight: content.implicitHeight
        clip: true
        Column {
            id: content
            width: 420
            spacing: 14
            Text { textFormat: Text.PlainText; width: parent.width; wrapMode: Text.Wrap; color: Theme.textSecondary; font.pixelSize: 13
                   text: "Escanea este código con tu móvil o haz clic en él para abrir la web y cargar tus listas M3U o Xtream:" }
            QrCode { anchors.horizontalCenter: parent.horizontalCenter; text: dialog.uploadAddress; size: 160; onTapped: dialog.openUpload(false) }
            Rectangle {
                width: parent.width; height: ids.implicitHeight + 20; radius: 10; color: Theme.tint(Theme.white, 0.05)
                Column {
                    id: ids
                    x: 12; y: 10; spacing: 6
                    Row { spacing: 8
                        Text { textFormat: Text.PlainText; text: "Dirección MAC / ID:"; color: Theme.textSecondary; font.pixelSize: 12 }
                        TextEdit { objectName: "qrDialogMac"; text: dialog.deviceId; readOnly: true; selectByMouse: true; color: Theme.white; font.family: "monospace"; font.pixelSize: 12 } }
                    Row { spacing: 8
                        Text { textFormat: Text.PlainText; text: "PIN / Device Key:"; color: Theme.textSecondary; font.pixelSize: 12 }
                        TextEdit { objectName: "qrDialogPin"; text: dialog.deviceKey.length ? dialog.deviceKey : "---"; readOnly: true; selectByMouse: true; color: Theme.white; font.family: "monospace"; font.pixelSize: 12 } }
                }
            }
            Text {
                textFormat: Text.PlainText
                text: dialog.linkText; color: Theme.accent; font.underline: true; font.pixelSize: 13
                MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: dialog.openUpload(true) }
            }
        }
    }
    footer: DialogButtonBox {
        background: Item {}
        Button { text: "Recargar Listas"; icon.name: Icons.refresh; onClicked: { dialog.close(); dialog.sync() } }
        Button { text: "Cerrar"; onClicked: dialog.close() }
    }
}
