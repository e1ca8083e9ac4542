import QtQuick
import QtQuick.Controls
import Viremo
import Viremo.Core

// "Processing channels": shown exactly while the list is being parsed. It refuses Back
// and closes itself when parsing ends, whatever else is open.
ModalDialog {
    id: dialog
    objectName: "loadingDialog"

    required property IptvPlayerScreenState screenState

    closePolicy: Popup.NoAutoClose
    visible: dialog.screenState.isLoadingDialogVisible
    padding: 32
    width: 360

    onOpened: dialog.screenState.setLoadingDialogShown(true)
    onClosed: dialog.screenState.setLoadingDialogShown(false)

    Overlay.modal: Rectangle { color: Theme.tint(Theme.black, 0.8) }
    background: Rectangle { color: Theme.surface; radius: 24; border.color: Theme.tint(Theme.primary, 0.3) }
    enter: Transition { NumberAnimation { property: "scale"; from: 0.8; to: 1; duration: 400; easing.type: Easing.OutBack } }

    // The body is built with the dialog (it is small); its parts are reached by id.
    contentItem: FocusScope { // qmllint disable deferred-property-id
        implicitHeight: content.implicitHeight
        // Back does nothing while the list is processed.
        Keys.onPressed: (event) => { if (event.key === Qt.Key_Escape || event.key === Qt.Key_Back) event.accepted = true }
        Column {
            id: content
            width: parent.width
            spacing: 12
            Item {
                width: 96; height: 96
                anchors.horizontalCenter: parent.horizontalCenter
                BusyIndicator { anchors.fill: parent; running: dialog.visible; palette.dark: Theme.primary }
                Text {
                    id: tv
                    textFormat: Text.PlainText
                    anchors.centerIn: parent
                    text: Icons.liveTv
                    color: Theme.primary
                    font.family: Icons.family
                    font.pixelSize: 32
                    SequentialAnimation on scale {
                        running: dialog.visible
                        loops: Animation.Infinite
                        NumberAnimation { to: 1.15; duration: 1000 }
                        NumberAnimation { to: 1.0; duration: 1000 }
                    }
                }
            }
            Text { textFormat: Text.PlainText; anchors.horizontalCenter: parent.horizontalCenter; text: "IPTV VIREMO"; color: Theme.primary; font: Theme.titleLarge }
            Text { textFormat: Text.PlainText; anchors.horizontalCenter: parent.horizontalCenter; text: "Procesando Canales..."; color: Theme.white; font: Theme.bodyLarge }
            Text {
                textFormat: Text.PlainText
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: "Descargando y organizando tu lista. Esto tomará solo un momento."
                color: Theme.textSecondary
                font: Theme.bodyMedium
            }
        }
    }
}
