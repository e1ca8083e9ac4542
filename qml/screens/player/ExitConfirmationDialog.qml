import QtQuick
import QtQuick.Controls
import Viremo
import Viremo.Core

// "Leave the player?" — asked by the screen state's Back chain; answers it.
ModalDialog {
    id: dialog
    objectName: "exitConfirmationDialog"

    required property IptvPlayerScreenState screenState

    closePolicy: Popup.NoAutoClose
    visible: dialog.screenState.isExitDialogOpen
    width: Math.min(420, parent ? parent.width - 40 : 420)
    onOpened: leave.forceActiveFocus()

    // The body is built with the dialog (it is small); its parts are reached by id.
    contentItem: FocusScope { // qmllint disable deferred-property-id
        implicitHeight: content.implicitHeight
        Keys.onEscapePressed: (event) => { dialog.screenState.answerExitConfirmation(false); event.accepted = true }
        Column {
            id: content
            width: parent.width
            spacing: 14
            Icon { anchors.horizontalCenter: parent.horizontalCenter; name: Icons.warning; color: Theme.danger; size: 40 }
            Text {
                textFormat: Text.PlainText
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: "¿Salir de IPTV Viremo?"
                color: Theme.white
                font: Theme.titleLarge
            }
            Text {
                textFormat: Text.PlainText
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: "Volverás a la pantalla de selección de listas. Tendrás que volver a cargar los canales la próxima vez."
                color: Theme.textSecondary
                font: Theme.bodyMedium
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 12
                FocusTile {
                    id: cancel
                    objectName: "exitCancel"
                    width: 150; height: 48
                    onActivated: dialog.screenState.answerExitConfirmation(false)
                    TapHandler { onTapped: cancel.activated() }
                    Text { textFormat: Text.PlainText; anchors.centerIn: parent; text: "Cancelar"; color: Theme.white; font.bold: true }
                }
                FocusTile {
                    id: leave
                    objectName: "exitLeave"
                    width: 150; height: 48
                    drawFocusLook: false
                    onActivated: dialog.screenState.answerExitConfirmation(true)
                    TapHandler { onTapped: leave.activated() }
                    Rectangle {
                        anchors.fill: parent
                        radius: 10
                        color: leave.focused ? Theme.dangerStrong : Theme.tint(Theme.white, 0.06)
                        border.color: leave.focused ? Theme.white : Theme.tint(Theme.white, 0.08)
                        border.width: leave.focused ? 3 : 1
                    }
                    Text { textFormat: Text.PlainText; anchors.centerIn: parent; text: "Salir"; color: Theme.white; font.bold: true }
                }
            }
        }
    }
}
