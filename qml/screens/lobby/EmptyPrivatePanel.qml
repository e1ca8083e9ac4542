import QtQuick
import QtQuick.Controls
import Viremo.Core

// Shown instead of the private grid when the user has no list: how to add one from the web.
Rectangle {
    id: panel
    property string deviceId
    property string deviceKey
    property string uploadAddress
    property string linkText
    signal reload()
    signal openUpload()
    // Wide: the text column left-aligned beside the QR code; narrow: centred above it. Each line
    // is placed by x (an anchor set to undefined would leave it where it was centred).
    readonly property bool wide: width > 650
    radius: 20
    color: Theme.panel
    border.color: Theme.tint(Theme.accent, 0.2)
    implicitHeight: (wide ? Math.max(qrColumn.implicitHeight, textColumn.implicitHeight) : qrColumn.implicitHeight + textColumn.implicitHeight + 24) + 48

    Column {
        id: qrColumn
        x: panel.wide ? 24 : (panel.width - width) / 2
        y: panel.wide ? 24 : textColumn.implicitHeight + 48
        spacing: 8
        QrCode { text: panel.uploadAddress; size: panel.wide ? 170 : 140; onTapped: panel.openUpload() }
        Text { textFormat: Text.PlainText; text: "Escanea o pulsa el QR"; color: Theme.textSecondary; font.pixelSize: 12; anchors.horizontalCenter: parent.horizontalCenter }
    }
    Column {
        id: textColumn
        x: panel.wide ? qrColumn.x + qrColumn.width + 32 : 24
        y: 24
        width: panel.wide ? panel.width - x - 24 : panel.width - 48
        spacing: 12
        Row {
            objectName: "emptyPanelTitle"
            x: panel.wide ? 0 : (parent.width - width) / 2
            spacing: 10
            Icon { name: Icons.cast; color: Theme.accent; size: 22; anchors.verticalCenter: parent.verticalCenter }
            Text { textFormat: Text.PlainText; width: Math.min(implicitWidth, panel.width - 80); text: "Carga tus Listas desde la Web"; color: Theme.white; font.pixelSize: 18; font.bold: true; wrapMode: Text.Wrap; anchors.verticalCenter: parent.verticalCenter }
        }
        Text { textFormat: Text.PlainText; objectName: "emptyPanelSentence"; width: parent.width; text: "Entra a la web desde tu móvil o PC para añadir tus enlaces M3U o Xtream Codes:"; color: Theme.textSecondary; font.pixelSize: 13; wrapMode: Text.Wrap; horizontalAlignment: panel.wide ? Text.AlignLeft : Text.AlignHCenter }
        Row {
            objectName: "emptyPanelChips"
            spacing: 8
            x: panel.wide ? 0 : (parent.width - width) / 2
            Rectangle { width: macText.implicitWidth + 16; height: 28; radius: 8; color: Theme.tint(Theme.white, 0.06)
                Text { id: macText; textFormat: Text.PlainText; anchors.centerIn: parent; text: "MAC:  " + panel.deviceId; color: Theme.white; font.family: "monospace"; font.pixelSize: 12 } }
            Rectangle { width: pinText.implicitWidth + 16; height: 28; radius: 8; color: Theme.tint(Theme.white, 0.06)
                Text { id: pinText; textFormat: Text.PlainText; anchors.centerIn: parent; text: "PIN:  " + (panel.deviceKey.length ? panel.deviceKey : "---"); color: Theme.white; font.family: "monospace"; font.pixelSize: 12 } }
        }
        Text {
            textFormat: Text.PlainText
            text: panel.linkText; color: Theme.accent; font.underline: true; font.pixelSize: 13
            x: panel.wide ? 0 : (parent.width - width) / 2
            MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: panel.openUpload() }
        }
        Button {
            objectName: "reloadListsButton"
            text: "Recargar Listas"
            icon.name: Icons.refresh
            x: panel.wide ? 0 : (parent.width - width) / 2
            onClicked: panel.reload()
        }
    }
}
