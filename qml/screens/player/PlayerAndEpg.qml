import QtQuick
import Viremo
import Viremo.Core

// The live pane beside the channel list: the player area (4 parts of the height) with
// its overlays, and below it (3 parts) the channel header, the tool rows and the
// now/next cards from the programme guide. Without an active channel: a placeholder.
// The main player itself belongs to the screen; it is placed into `playerSlot`.
Item {
    id: pane
    objectName: "playerAndEpg"

    required property IptvPlayerScreenState screenState
    readonly property alias playerSlot: slot
    // The tool rows (built by the player tools) go here.
    property alias utilityButtons: utilityRow.data
    property alias castingButtons: castingRow.data

    readonly property bool hasChannel: pane.screenState.playerArea.hasActiveChannel
    readonly property var channel: IptvProvider.activeChannel
    readonly property bool showError: pane.screenState.playerArea.showsPlaybackError
    readonly property bool isRadio: pane.hasChannel && pane.channel.type === "Radios"
    // The cards and the progress are recomputed whenever the guide or the active channel moves on.
    readonly property var guide: pane.screenState.playerArea.liveGuide

    // No active channel.
    Column {
        id: placeholder
        objectName: "selectChannelPlaceholder"
        visible: !pane.hasChannel
        anchors.centerIn: parent
        spacing: 12
        opacity: 0
        onVisibleChanged: if (placeholder.visible) fade.restart()
        Component.onCompleted: if (placeholder.visible) fade.restart()
        NumberAnimation { id: fade; target: placeholder; property: "opacity"; from: 0; to: 1; duration: 1000 }
        Rectangle {
            width: 96; height: 96; radius: 48
            anchors.horizontalCenter: parent.horizontalCenter
            color: Theme.tint(Theme.accent, 0.12)
            border.color: Theme.tint(Theme.accent, 0.4)
            Icon { anchors.centerIn: parent; name: Icons.play; color: Theme.accent; size: 48 }
        }
        Text {
            textFormat: Text.PlainText
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Selecciona un Canal"
            color: Theme.white; font.bold: true; font.pixelSize: 22
        }
        Text {
            textFormat: Text.PlainText
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Escoge un canal de la lista para iniciar la reproducción."
            color: Theme.tint(Theme.white, 0.55); font.pixelSize: 13
        }
    }

    Column {
        anchors.fill: parent
        visible: pane.hasChannel

        // Player area: player (or error panel), recording badge, radio visual.
        Item {
            id: playerArea
            objectName: "playerArea"
            width: parent.width
            height: parent.height * 4 / 7
            clip: true

            Rectangle { anchors.fill: parent; color: Theme.black }
            Item {
                id: slot
                objectName: "livePlayerSlot"
                anchors.fill: parent
                visible: !pane.showError
            }
            Loader {
                anchors.fill: parent
                active: pane.showError
                sourceComponent: PlaybackErrorPanel {}
            }
            RecordingOverlay {
                recording: pane.screenState.playerTools.isRecording
                elapsed: pane.screenState.playerTools.recordingElapsed
            }
            // The radio's video surface stays hidden under it while the sound plays.
            // (Qt 6.4's qmllint does not see this file's ids from inside an inline component.)
            Loader {
                anchors.fill: parent
                active: pane.isRadio && !pane.showError
                sourceComponent: RadioVisualizer { name: pane.channel.name || ""; logoUrl: pane.channel.logoUrl || "" } // qmllint disable unqualified
            }
        }

        // Information panel.
        Flickable {
            id: info
            objectName: "liveInfoPanel"
            width: parent.width
            height: parent.height * 3 / 7
            contentWidth: width
            contentHeight: infoColumn.implicitHeight + 32
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            Column {
                id: infoColumn
                x: 20; y: 16
                width: info.width - 40
                spacing: 14

                // Channel header.
                Row {
                    spacing: 14
                    width: parent.width
                    Rectangle {
                        width: 64; height: 64; radius: 12
                        color: Theme.tint(Theme.white, 0.06)
                        Image {
                            id: headerLogo
                            anchors.fill: parent
                            anchors.margins: 6
                            source: pane.hasChannel ? (pane.channel.logoUrl || "") : ""
                            fillMode: Image.PreserveAspectFit
                            asynchronous: true
                            visible: headerLogo.status === Image.Ready
                        }
                        Text { textFormat: Text.PlainText; anchors.centerIn: parent; visible: !headerLogo.visible; text: Icons.liveTv; color: Theme.accent; font.family: Icons.family; font.pixelSize: 28 }
                    }
                    Column {
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - 78
                        spacing: 4
                        Text {
                            textFormat: Text.PlainText
                            objectName: "channelHeaderName"
                            width: parent.width
                            elide: Text.ElideRight
                            text: pane.hasChannel ? (pane.channel.name || "") : ""
                            color: Theme.white; font.bold: true; font.pixelSize: 20
                        }
                        Text {
                            textFormat: Text.PlainText
                            objectName: "channelHeaderCategory"
                            text: (pane.hasChannel && pane.channel.category ? pane.channel.category : "General")
                                  + "  \u2022  Streaming en Vivo"
                            color: Theme.tint(Theme.white, 0.6); font.pixelSize: 13
                        }
                    }
                }

                // Tool rows, wrapping as one row.
                Flow {
                    objectName: "playerToolRows"
                    width: parent.width
                    spacing: 8
                    Row { id: utilityRow; objectName: "utilityButtons"; spacing: 8 }
                    Row { id: castingRow; objectName: "castingButtons"; spacing: 8 }
                }

                Text {
                    textFormat: Text.PlainText
                    text: "GUÍA DE PROGRAMACIÓN"
                    color: Theme.tint(Theme.white, 0.5); font.bold: true; font.pixelSize: 12; font.letterSpacing: 1.5
                }

                // Now card.
                Rectangle {
                    objectName: "nowCard"
                    width: parent.width
                    height: nowColumn.implicitHeight + 28
                    radius: 12
                    color: Theme.tint(Theme.white, 0.05)
                    border.color: Theme.tint(Theme.gold, 0.25)
                    Column {
                        id: nowColumn
                        x: 14; y: 14
                        width: parent.width - 28
                        spacing: 6
                        Item {
                            width: parent.width
                            height: 18
                            Row {
                                spacing: 6
                                anchors.verticalCenter: parent.verticalCenter
                                Rectangle { width: 8; height: 8; radius: 4; color: Theme.gold; anchors.verticalCenter: parent.verticalCenter }
                                Text { textFormat: Text.PlainText; text: "AHORA MISMO"; color: Theme.gold; font.bold: true; font.pixelSize: 11 }
                            }
                            Text {
                                textFormat: Text.PlainText
                                objectName: "nowTime"
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                text: pane.guide.nowTime || ""
                                color: Theme.tint(Theme.white, 0.6); font.pixelSize: 12
                            }
                        }
                        Text {
                            textFormat: Text.PlainText
                            objectName: "nowTitle"
                            width: parent.width
                            wrapMode: Text.WordWrap
                            // A title is a line or two; a longer one ends in "…" instead of pushing the card off screen.
                            maximumLineCount: 2
                            elide: Text.ElideRight
                            text: pane.guide.nowTitle || ""
                            color: Theme.white; font.bold: true; font.pixelSize: 16
                        }
                        Text {
                            textFormat: Text.PlainText
                            objectName: "nowDescription"
                            width: parent.width
                            wrapMode: Text.WordWrap
                            maximumLineCount: 3
                            elide: Text.ElideRight
                            text: pane.guide.nowDescription || ""
                            color: Theme.tint(Theme.white, 0.65); font.pixelSize: 13
                        }
                        Rectangle {
                            objectName: "nowProgress"
                            width: parent.width
                            height: 6
                            radius: 3
                            color: Theme.tint(Theme.white, 0.1)
                            property real value: pane.guide.progress || 0
                            Rectangle { width: parent.width * parent.value; height: parent.height; radius: 3; color: Theme.gold }
                        }
                    }
                }

                // Next card.
                Rectangle {
                    objectName: "nextCard"
                    width: parent.width
                    height: 64
                    radius: 12
                    color: Theme.tint(Theme.white, 0.03)
                    Row {
                        x: 14
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 10
                        Icon { name: Icons.schedule; color: Theme.accent; size: 18; anchors.verticalCenter: parent.verticalCenter }
                        Column {
                            spacing: 2
                            Text { textFormat: Text.PlainText; objectName: "nextHeading"; text: pane.guide.nextHeading || ""; color: Theme.tint(Theme.white, 0.5); font.bold: true; font.pixelSize: 11 }
                            Text {
                                textFormat: Text.PlainText
                                objectName: "nextTitle"
                                width: info.width - 200
                                elide: Text.ElideRight
                                text: pane.guide.nextTitle || ""
                                color: Theme.white; font.pixelSize: 14
                            }
                        }
                    }
                    Text {
                        textFormat: Text.PlainText
                        objectName: "nextTime"
                        anchors.right: parent.right
                        anchors.rightMargin: 14
                        anchors.verticalCenter: parent.verticalCenter
                        text: pane.guide.nextTime || ""
                        color: Theme.tint(Theme.white, 0.6); font.pixelSize: 12
                    }
                }
            }
        }
    }
}
