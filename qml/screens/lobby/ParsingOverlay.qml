import QtQuick
import QtQuick.Controls
import Viremo.Core

// While a list downloads and parses: a dark layer that takes every pointer input on the body.
Rectangle {
    id: overlay
    color: Theme.tint(Theme.black, 0.6)
    MouseArea { anchors.fill: parent; hoverEnabled: true; acceptedButtons: Qt.AllButtons; onWheel: (w) => w.accepted = true }
    Rectangle {
        anchors.centerIn: parent
        width: 320; height: col.implicitHeight + 48
        radius: 24
        color: Theme.panel
        border.color: Theme.tint(Theme.accent, 0.3)
        scale: overlay.visible ? 1 : 0.8
        Behavior on scale { NumberAnimation { duration: 400; easing.type: Easing.OutBack } }
        Column {
            id: col
            anchors.centerIn: parent
            spacing: 10
            Item {
                width: 72; height: 72
                anchors.horizontalCenter: parent.horizontalCenter
                BusyIndicator { anchors.fill: parent; running: overlay.visible }
                Text {
                    textFormat: Text.PlainText
                    anchors.centerIn: parent; text: Icons.liveTv; color: Theme.accent; font.pixelSize: 26; font.family: Icons.family
                    SequentialAnimation on opacity { loops: Animation.Infinite; running: overlay.visible
                        NumberAnimation { to: 0.4; duration: 1000 } NumberAnimation { to: 1; duration: 1000 } }
                }
            }
            Text { textFormat: Text.PlainText; anchors.horizontalCenter: parent.horizontalCenter; text: "IPTV VIREMO"; color: Theme.accent; font.pixelSize: 12; font.bold: true; font.letterSpacing: 2 }
            Text { textFormat: Text.PlainText; anchors.horizontalCenter: parent.horizontalCenter; text: "Procesando Canales..."; color: Theme.white; font.pixelSize: 18; font.bold: true }
            Text { textFormat: Text.PlainText; width: 272; horizontalAlignment: Text.AlignHCenter; wrapMode: Text.Wrap; color: Theme.textSecondary; font.pixelSize: 12
                   text: "Descargando y organizando tu lista. Esto tomará solo un momento." }
        }
    }
}
