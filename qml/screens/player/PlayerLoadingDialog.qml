import QtQuick
import QtQuick.Controls

// "Procesando Canales...": shown exactly while the list is parsed; the barrier does not close it.
Popup {
    id: dialog
    objectName: "loadingDialog"
    property var screenState
    modal: true
    closePolicy: Popup.NoAutoClose
    visible: screenState ? screenState.isLoadingDialogVisible : false
    anchors.centerIn: Overlay.overlay
    padding: 32
    background: Rectangle { color: "#16161C"; radius: 20; border.color: Qt.rgba(1, 0x6B / 255, 0, 0.3) }
    Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.8) }
    onOpened: { contentItem.forceActiveFocus(); zoom.restart() }
    onVisibleChanged: dialog.screenState && dialog.screenState.setLoadingDialogContext(visible ? contentItem : null)

    contentItem: FocusScope {
        implicitWidth: column.implicitWidth
        implicitHeight: column.implicitHeight
        Keys.onPressed: (event) => { event.accepted = true } // refuses Back
        Column {
            id: column
            spacing: 12
            NumberAnimation on scale { id: zoom; from: 0.8; to: 1; duration: 400; easing.type: Easing.OutBack }
            Item {
                width: 80; height: 80
                anchors.horizontalCenter: parent.horizontalCenter
                BusyIndicator { anchors.fill: parent; running: dialog.visible; palette.dark: "#FF6B00" }
                Text {
                    anchors.centerIn: parent
                    text: "\uD83D\uDCE1"; font.pixelSize: 28
                    SequentialAnimation on scale {
                        loops: Animation.Infinite
                        NumberAnimation { from: 1; to: 1.15; duration: 1000 }
                        NumberAnimation { from: 1.15; to: 1; duration: 1000 }
                    }
                }
            }
            Text { anchors.horizontalCenter: parent.horizontalCenter; text: "IPTV VIREMO"; color: "#FF6B00"; font.bold: true; font.pixelSize: 14; font.letterSpacing: 3 }
            Text { anchors.horizontalCenter: parent.horizontalCenter; text: "Procesando Canales..."; color: "white"; font.bold: true; font.pixelSize: 20 }
            Text {
                width: 320
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: "Descargando y organizando tu lista. Esto tomará solo un momento."
                color: Qt.rgba(1, 1, 1, 0.6); font.pixelSize: 13
            }
        }
    }
}
