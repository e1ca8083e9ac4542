import QtQuick
import Viremo.Core

// Shown in place of the picture when a stream cannot be played (the player gave up
// after its own reconnection attempts, or the address may not be played at all).
Rectangle {
    id: panel
    objectName: "playbackErrorPanel"
    color: Theme.chrome
    opacity: 0
    Component.onCompleted: fadeIn.start()
    NumberAnimation { id: fadeIn; target: panel; property: "opacity"; from: 0; to: 1; duration: 400 }

    // The text scrolls when the area is too short for it; the buttons stay in sight below
    // it at every size, so that arrows reach them and they show where focus lands.
    Column {
        id: layout
        width: Math.min(560, panel.width - 48)
        x: (panel.width - width) / 2
        y: Math.max(layout.margin, (panel.height - layout.implicitHeight) / 2)
        spacing: 16
        readonly property real margin: panel.height < 320 ? 12 : 24

        Flickable {
            id: scroller
            objectName: "playbackErrorText"
            width: parent.width
            height: Math.max(0, Math.min(column.implicitHeight,
                                         panel.height - 2 * layout.margin - layout.spacing - buttons.height))
            contentWidth: width
            contentHeight: column.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds

            Column {
                id: column
                width: scroller.width
                spacing: 16

                Rectangle {
                    id: badge
                    width: 72; height: 72; radius: 36
                    anchors.horizontalCenter: parent.horizontalCenter
                    color: Theme.tint(Theme.danger, 0.15)
                    border.color: Theme.tint(Theme.danger, 0.5)
                    Icon { anchors.centerIn: parent; name: Icons.wifiOff; color: Theme.danger; size: 32 }
                    SequentialAnimation on scale {
                        loops: Animation.Infinite
                        NumberAnimation { from: 1; to: 1.1; duration: 1000; easing.type: Easing.InOutSine }
                        NumberAnimation { from: 1.1; to: 1; duration: 1000; easing.type: Easing.InOutSine }
                    }
                }
                Text {
                    textFormat: Text.PlainText
                    objectName: "errorTitle"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: "Error de Reproducción"
                    color: Theme.white; font.bold: true; font.pixelSize: 22
                }
                Text {
                    textFormat: Text.PlainText
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    text: "El archivo local de grabación podría estar vacío o dañado (por ejemplo, si el servidor cortó la conexión por límites de streams paralelos)."
                    color: Theme.tint(Theme.white, 0.7); font.pixelSize: 14
                }
                Rectangle {
                    width: parent.width
                    height: hints.implicitHeight + 32
                    radius: 12
                    color: Theme.tint(Theme.white, 0.04)
                    border.color: Theme.tint(Theme.white, 0.1)
                    Column {
                        id: hints
                        x: 16; y: 16
                        width: parent.width - 32
                        spacing: 12
                        Text { textFormat: Text.PlainText; text: "CÓMO VER ESTE CANAL:"; color: Theme.gold; font.bold: true; font.pixelSize: 12; font.letterSpacing: 1 }
                        OptionRow {
                            width: parent.width
                            number: "1"
                            title: "Descarga nuestra App Nativa (Recomendado)"
                            description: "Reproduce cualquier lista al instante con aceleración gráfica y sin bloqueos de red."
                        }
                        OptionRow {
                            width: parent.width
                            number: "2"
                            title: "Usa una Extensión CORS (Para Web)"
                            description: "Instala y activa temporalmente \"Allow CORS\" en la Chrome Web Store para saltarte el bloqueo en este navegador."
                        }
                    }
                }
            }
        }
        Flow {
            id: buttons
            width: parent.width
            spacing: 10
            // Centre each line of the wrapping row.
            leftPadding: Math.max(0, (width - childrenWidth) / 2)
            property real childrenWidth: b1.implicitWidth + b2.implicitWidth + b3.implicitWidth + 2 * spacing
            // The buttons are shown without an action.
            DownloadPillButton { id: b1; objectName: "errorButtonTv"; icon: Icons.connectedTv; primary: true; label: "Descargar para Android TV / Fire Stick" }
            DownloadPillButton { id: b2; objectName: "errorButtonApk"; icon: Icons.android; label: "Descargar APK Móvil" }
            DownloadPillButton { id: b3; objectName: "errorButtonCors"; icon: Icons.extension; label: "Ver Extensión CORS" }
        }
    }
}
