import QtQuick
import QtQuick.Controls
import "../../components"

// "¿Salir de IPTV Viremo?": a tap outside does not close it; Back answers "not confirmed".
Popup {
    id: dialog
    objectName: "exitDialog"
    property var screenState
    modal: true
    closePolicy: Popup.NoAutoClose
    visible: screenState ? screenState.isExitDialogOpen : false
    anchors.centerIn: Overlay.overlay
    width: 420
    padding: 24
    background: Rectangle { color: "#16161C"; radius: 16; border.color: Qt.rgba(1, 1, 1, 0.1) }
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.6) }
    onOpened: salir.forceActiveFocus()

    // Escape inside the dialog: Back closes it as not confirmed.
    contentItem: FocusScope {
        implicitHeight: column.implicitHeight
        Keys.onEscapePressed: dialog.screenState.answerExitConfirmation(false)
        Column {
            id: column
            width: parent.width
            spacing: 14
            Text { text: "\u26A0"; color: "#FFB300"; font.pixelSize: 32; anchors.horizontalCenter: parent.horizontalCenter }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: "¿Salir de IPTV Viremo?"
                color: "white"; font.bold: true; font.pixelSize: 20
            }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: "Volverás a la pantalla de selección de listas. Tendrás que volver a cargar los canales la próxima vez."
                color: Qt.rgba(1, 1, 1, 0.7); font.pixelSize: 14
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 12
                FocusTile {
                    id: cancelar
                    objectName: "exitCancelButton"
                    width: 140; height: 48
                    onActivated: dialog.screenState.answerExitConfirmation(false)
                    Text { anchors.centerIn: parent; text: "Cancelar"; color: "white"; font.bold: true; font.pixelSize: 15 }
                    MouseArea { anchors.fill: parent; onClicked: cancelar.activated() }
                    KeyNavigation.right: salir
                }
                FocusTile {
                    id: salir
                    objectName: "exitConfirmButton"
                    width: 140; height: 48
                    baseColor: Qt.rgba(0.94, 0.27, 0.27, 0.2)
                    onActivated: dialog.screenState.answerExitConfirmation(true)
                    Rectangle { anchors.fill: parent; radius: 10; color: salir.focused ? "#EF4444" : "transparent" }
                    Text { anchors.centerIn: parent; text: "Salir"; color: "white"; font.bold: true; font.pixelSize: 15 }
                    MouseArea { anchors.fill: parent; onClicked: salir.activated() }
                    KeyNavigation.left: cancelar
                }
            }
        }
    }
}
