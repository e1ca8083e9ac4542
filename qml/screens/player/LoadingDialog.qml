import QtQuick
import QtQuick.Controls
import "../../theme"

// "Processing channels": shown exactly while the list is being parsed. It refuses Back
// and closes itself when parsing ends, whatever else is open.
Popup {
    id: dialog
    objectName: "loadingDialog"

    required property var screenState

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    focus: true
    closePolicy: Popup.NoAutoClose
    visible: screenState.isLoadingDialogVisible
    padding: 32
    width: 360

    onOpened: screenState.setLoadingDialogShown(true)
    onClosed: screenState.setLoadingDialogShown(false)

    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.8) }
    background: Rectangle { color: "#121212"; radius: 24; border.color: Qt.rgba(1, 0.42, 0, 0.3) }
    enter: Transition { NumberAnimation { property: "scale"; from: 0.8; to: 1; duration: 400; easing.type: Easing.OutBack } }

    contentItem: FocusScope {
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
                    anchors.centerIn: parent
                    text: "\uD83D\uDCFA"
                    font.family: Theme.emojiFamily
                    font.pixelSize: 32
                    SequentialAnimation on scale {
                        running: dialog.visible
                        loops: Animation.Infinite
                        NumberAnimation { to: 1.15; duration: 1000 }
                        NumberAnimation { to: 1.0; duration: 1000 }
                    }
                }
            }
            Text { anchors.horizontalCenter: parent.horizontalCenter; text: "IPTV VIREMO"; color: Theme.primary; font: Theme.titleLarge }
            Text { anchors.horizontalCenter: parent.horizontalCenter; text: "Procesando Canales..."; color: "white"; font: Theme.bodyLarge }
            Text {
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
