import QtQuick
import QtQuick.Controls
import Viremo
import Viremo.Core

// "Test de Velocidad": a progress ring with the speed, the status or verdict, and "Iniciar Test".
// A tap outside does not close it. Back closes it at any time: a running test is abandoned
// (its download dropped) and ends not running.
ModalDialog {
    id: dialog
    objectName: "speedTestDialog"

    required property IptvPlayerScreenState screenState
    readonly property PlayerToolsController tools: dialog.screenState.playerTools
    readonly property bool running: dialog.tools.isSpeedTestRunning

    closePolicy: Popup.CloseOnEscape
    width: Math.min(400, parent ? parent.width - 40 : 400)

    Connections {
        target: dialog.tools
        function onSpeedTestDialogRequested() { dialog.open() }
    }
    onOpened: dialog.focusDefault()
    onClosed: dialog.tools._abandonSpeedTest()

    function focusDefault() {
        if (!dialog.running)
            start.forceActiveFocus()
        else
            body.forceActiveFocus()
    }

    // The body is built with the dialog (it is small); its parts are reached by id.
    contentItem: FocusScope { // qmllint disable deferred-property-id
        id: body
        implicitHeight: content.implicitHeight
        Column {
            id: content
            width: parent.width
            spacing: 16

            Item {
                width: parent.width
                height: 44
                Row {
                    spacing: 10
                    anchors.verticalCenter: parent.verticalCenter
                    ToolIcon { kind: "speed"; color: Theme.accent; width: 24; height: 24; anchors.verticalCenter: parent.verticalCenter }
                    Text { textFormat: Text.PlainText; text: "Test de Velocidad"; color: Theme.white; font: Theme.titleLarge }
                }
                FocusTile {
                    id: closeButton
                    objectName: "speedTestClose"
                    visible: !dialog.running
                    anchors.right: parent.right
                    width: 44; height: 44; radius: 22
                    onActivated: dialog.close()
                    TapHandler { onTapped: closeButton.activated() }
                    Icon { anchors.centerIn: parent; name: Icons.close; color: Theme.white; size: 20 }
                }
            }

            // The ring: progress 0..1 around the speed in Mbps.
            Item {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 140; height: 140
                Canvas {
                    id: ring
                    objectName: "speedTestRing"
                    anchors.fill: parent
                    readonly property real progress: dialog.tools.speedTestProgress
                    onProgressChanged: ring.requestPaint()
                    onPaint: {
                        const ctx = ring.getContext("2d")
                        const r = ring.width / 2 - 6
                        ctx.reset()
                        ctx.lineWidth = 8
                        ctx.strokeStyle = Theme.tint(Theme.white, 0.1)
                        ctx.beginPath()
                        ctx.arc(ring.width / 2, ring.height / 2, r, 0, Math.PI * 2)
                        ctx.stroke()
                        ctx.strokeStyle = Theme.accent
                        ctx.lineCap = "round"
                        ctx.beginPath()
                        ctx.arc(ring.width / 2, ring.height / 2, r, -Math.PI / 2, -Math.PI / 2 + Math.PI * 2 * ring.progress)
                        ctx.stroke()
                    }
                }
                Column {
                    anchors.centerIn: parent
                    Text {
                        textFormat: Text.PlainText
                        objectName: "speedTestMbps"
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: dialog.tools.speedTestMbps.toFixed(1)
                        color: Theme.white; font.bold: true; font.pixelSize: 30
                    }
                    Text { textFormat: Text.PlainText; anchors.horizontalCenter: parent.horizontalCenter; text: "Mbps"; color: Theme.textSecondary; font.pixelSize: 13 }
                }
            }

            Text {
                textFormat: Text.PlainText
                objectName: "speedTestLabel"
                anchors.horizontalCenter: parent.horizontalCenter
                text: dialog.running ? "Midiendo buffering..." : "Diagnóstico Final"
                color: Theme.accent; font.bold: true; font.pixelSize: 14
            }

            Rectangle {
                width: parent.width
                height: message.implicitHeight + 24
                radius: 12
                color: Theme.tint(Theme.white, 0.05)
                Text {
                    id: message
                    textFormat: Text.PlainText
                    objectName: "speedTestMessage"
                    x: 12; y: 12
                    width: parent.width - 24
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                    text: dialog.tools.speedTestMessage.length > 0 ? dialog.tools.speedTestMessage
                                                                  : "Pulsa \"Iniciar Test\" para medir tu velocidad."
                    color: Theme.white; font.pixelSize: 14
                }
            }

            FocusTile {
                id: start
                objectName: "speedTestStart"
                visible: !dialog.running
                width: parent.width; height: 48
                drawFocusLook: false
                // The buttons hide while a test runs; "Iniciar Test" takes focus as it returns, at
                // once: a focus change left for later would undo an arrow pressed meanwhile.
                onVisibleChanged: if (start.visible && dialog.opened) start.forceActiveFocus()
                onActivated: dialog.tools.startSpeedTest()
                TapHandler { onTapped: start.activated() }
                Rectangle {
                    anchors.fill: parent
                    radius: 12
                    color: start.focused ? Theme.accent : Theme.tint(Theme.accent, 0.8)
                    border.width: start.focused ? 3 : 0
                    border.color: Theme.white
                }
                Text { textFormat: Text.PlainText; anchors.centerIn: parent; text: "Iniciar Test"; color: Theme.white; font.bold: true; font.pixelSize: 15 }
            }
        }
    }
}
