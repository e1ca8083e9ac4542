import QtQuick
import Viremo.Core

// The device identity in the app bar; a tap opens the QR dialog.
Rectangle {
    id: panel
    property string deviceId
    property string deviceKey
    signal clicked()
    implicitWidth: row.implicitWidth + 20
    implicitHeight: 44
    radius: 10
    color: Theme.tint(Theme.white, 0.05)
    border.color: Theme.tint(Theme.white, 0.1)
    Row {
        id: row
        anchors.centerIn: parent
        spacing: 8
        Text { textFormat: Text.PlainText; text: Icons.qrCode; font.family: Icons.family; color: Theme.accent; font.pixelSize: 20; anchors.verticalCenter: parent.verticalCenter }
        Column {
            Text { textFormat: Text.PlainText; objectName: "deviceMac"; text: "MAC: " + (panel.deviceId.length ? panel.deviceId : "---"); color: Theme.white; font.family: "monospace"; font.pixelSize: 11 }
            Text { textFormat: Text.PlainText; objectName: "devicePin"; text: "PIN: " + (panel.deviceKey.length ? panel.deviceKey : "---"); color: Theme.textSecondary; font.family: "monospace"; font.pixelSize: 11 }
        }
    }
    MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: panel.clicked() }
}
