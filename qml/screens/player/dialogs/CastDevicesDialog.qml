import QtQuick
import QtQuick.Controls
import Viremo
import Viremo.Core

// "Buscar Dispositivos": searching, nothing found, or the receivers found so far. "Cerrar"
// stops the search; a tap outside or Back only closes the dialog.
ModalDialog {
    id: dialog
    objectName: "castDevicesDialog"

    required property IptvPlayerScreenState screenState
    readonly property CastingController casting: dialog.screenState.casting

    closePolicy: Popup.CloseOnPressOutside
    width: 320
    padding: 20
    Connections {
        target: dialog.casting
        function onDiscoveryChanged() { if (dialog.casting.isDeviceDialogOpen) dialog.open(); else dialog.close() }
    }
    onClosed: casting.dismissDiscoveryDialog()
    onOpened: closeButton.forceActiveFocus()

    // The body is built with the dialog (it is small); its parts are reached by id.
    contentItem: FocusScope { // qmllint disable deferred-property-id
        implicitHeight: content.implicitHeight
        Keys.onEscapePressed: (event) => { dialog.casting.dismissDiscoveryDialog(); event.accepted = true }
        Column {
            id: content
            width: parent.width
            spacing: 12
            Row {
                spacing: 8
                Icon { name: Icons.cast; color: Theme.accent; size: 22 }
                Text { textFormat: Text.PlainText; text: "Buscar Dispositivos"; color: Theme.white; font: Theme.titleLarge }
            }
            readonly property bool empty: dialog.casting.deviceRows.length === 0
            Column {
                visible: content.empty
                width: parent.width
                spacing: 10
                BusyIndicator { anchors.horizontalCenter: parent.horizontalCenter; visible: dialog.casting.isDiscovering; running: visible }
                Text { textFormat: Text.PlainText; anchors.horizontalCenter: parent.horizontalCenter; visible: !dialog.casting.isDiscovering; text: Icons.inbox; color: Theme.textSecondary; font.family: Icons.family; font.pixelSize: 32 }
                Text {
                    textFormat: Text.PlainText
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    color: Theme.textSecondary
                    text: dialog.casting.isDiscovering ? "Buscando televisores y Chromecast en tu red WiFi..."
                                                       : "No se encontraron dispositivos en tu red local."
                }
            }
            Text {
                textFormat: Text.PlainText
                visible: !content.empty
                width: parent.width
                wrapMode: Text.Wrap
                color: Theme.textSecondary
                text: "Selecciona un dispositivo para iniciar la transmisión:"
            }
            ListView {
                id: list
                visible: !content.empty
                keyNavigationEnabled: false // arrows travel by geometry
                width: parent.width
                height: Math.min(contentHeight, 250)
                clip: true
                model: dialog.casting.deviceRows
                // Qt 6.4's qmllint does not see this file's ids from inside a delegate; only this dialog builds them.
                // qmllint disable unqualified
                delegate: FocusTile {
                    id: row
                    required property var modelData
                    required property int index
                    width: list.width
                    height: 56
                    onActivated: dialog.casting.connectToDeviceAt(index)
                    TapHandler { onTapped: row.activated() }
                    Row {
                        anchors.verticalCenter: parent.verticalCenter
                        x: 10
                        spacing: 10
                        Text { textFormat: Text.PlainText; text: row.modelData.isAirPlay ? Icons.airplay : Icons.cast; color: Theme.white; font.family: Icons.family; font.pixelSize: 20; anchors.verticalCenter: parent.verticalCenter }
                        Column {
                            Text { textFormat: Text.PlainText; text: row.modelData.name; color: Theme.white; font.bold: true }
                            Text { textFormat: Text.PlainText; text: row.modelData.isAirPlay ? "Apple AirPlay" : "Google Chromecast"; color: Theme.textSecondary; font: Theme.bodyMedium }
                        }
                    }
                    Text { textFormat: Text.PlainText; anchors.right: parent.right; anchors.rightMargin: 10; anchors.verticalCenter: parent.verticalCenter; text: Icons.chevronRight; color: Theme.white; font.family: Icons.family; font.pixelSize: 22 }
                }
                // qmllint enable unqualified
            }
            FocusTile {
                id: closeButton
                anchors.right: parent.right
                width: 110; height: 40
                onActivated: dialog.casting.closeDiscoveryDialog()
                TapHandler { onTapped: closeButton.activated() }
                Text { textFormat: Text.PlainText; anchors.centerIn: parent; text: "Cerrar"; color: Theme.white; font.bold: true }
            }
        }
    }
}
