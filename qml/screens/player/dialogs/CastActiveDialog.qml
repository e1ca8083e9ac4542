import QtQuick
import QtQuick.Controls
import Viremo
import Viremo.Core

// "Transmisión Activa": keep casting or stop.
ModalDialog {
    id: dialog
    objectName: "castActiveDialog"

    required property IptvPlayerScreenState screenState
    readonly property CastingController casting: dialog.screenState.casting

    closePolicy: Popup.NoAutoClose
    visible: casting.isActiveDialogOpen
    width: Math.min(420, parent ? parent.width - 40 : 420)
    onOpened: cancel.forceActiveFocus()

    // The body is built with the dialog (it is small); its parts are reached by id.
    contentItem: FocusScope { // qmllint disable deferred-property-id
        implicitHeight: content.implicitHeight
        Keys.onEscapePressed: (event) => { dialog.casting.closeActiveDialog(); event.accepted = true }
        Column {
            id: content
            width: parent.width
            spacing: 14
            Row {
                spacing: 8
                Icon { name: Icons.castConnected; color: Theme.accent; size: 22 }
                Text { textFormat: Text.PlainText; text: "Transmisión Activa"; color: Theme.white; font: Theme.titleLarge }
            }
            Text {
                textFormat: Text.PlainText
                width: parent.width
                wrapMode: Text.Wrap
                color: Theme.textSecondary
                text: "Estás transmitiendo a " + dialog.casting.castDeviceName + ".\n¿Deseas desconectar y detener la transmisión?"
            }
            Row {
                anchors.right: parent.right
                spacing: 12
                FocusTile {
                    id: cancel
                    width: 120; height: 44
                    onActivated: dialog.casting.closeActiveDialog()
                    TapHandler { onTapped: cancel.activated() }
                    Text { textFormat: Text.PlainText; anchors.centerIn: parent; text: "Cancelar"; color: Theme.white; font.bold: true }
                }
                FocusTile {
                    id: stop
                    width: 200; height: 44
                    drawFocusLook: false
                    onActivated: dialog.casting.stopFromActiveDialog()
                    TapHandler { onTapped: stop.activated() }
                    Rectangle { anchors.fill: parent; radius: 10; color: Theme.dangerStrong; border.color: stop.focused ? Theme.white : Theme.transparent; border.width: 3 }
                    Text { textFormat: Text.PlainText; anchors.centerIn: parent; text: "Detener Transmisión"; color: Theme.white; font.bold: true }
                }
            }
        }
    }
}
