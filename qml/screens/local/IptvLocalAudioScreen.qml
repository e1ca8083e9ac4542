import QtQuick
import QtQuick.Controls
import Viremo
import Viremo.Core

// One local audio file: a turning disc, the name and path, a seek bar and three round
// buttons (back 10 s, play/pause, forward 10 s) that a remote reaches. Playback starts
// by itself and ends when the screen closes.
FocusScope {
    id: screen
    objectName: "IptvLocalAudioScreen"
    property string path
    property string name

    readonly property IptvLocalAudioScreenState screenState: viewer

    IptvLocalAudioScreenState {
        id: viewer
        path: screen.path
        name: screen.name
    }

    Rectangle { anchors.fill: parent; color: Theme.background }

    // App bar: a back arrow (pointer only; Escape steps back through the app-wide keys) and the title.
    Item {
        id: appBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 56
        Text {
            textFormat: Text.PlainText
            objectName: "appBarBack"
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            text: Icons.back
            color: Theme.white
            font.pixelSize: 24
            font.family: Icons.family
            MouseArea {
                anchors.fill: parent
                anchors.margins: -12
                cursorShape: Qt.PointingHandCursor
                onClicked: Navigator.pop()
            }
        }
        Text {
            textFormat: Text.PlainText
            anchors.centerIn: parent
            text: "REPRODUCTOR DE AUDIO"
            color: Theme.white
            font.pixelSize: 18
            font.bold: true
        }
    }

    PlayerSpinner {
        objectName: "audioSpinner"
        anchors.centerIn: parent
        visible: !viewer.isReady
        color: Theme.localMusic
    }

    Column {
        objectName: "audioContent"
        visible: viewer.isReady
        anchors.centerIn: parent
        width: Math.min(520, parent.width - 48)
        spacing: 16

        // The disc: one turn per 10 s while playing; stops where it is on pause.
        Rectangle {
            id: disc
            objectName: "rotatingDisc"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 180
            height: 180
            radius: 90
            color: Theme.disc
            border.width: 2
            border.color: Theme.tint(Theme.localMusic, 0.3)
            Text {
                textFormat: Text.PlainText
                anchors.centerIn: parent
                text: Icons.musicNote
                color: Theme.localMusic
                font.pixelSize: 90
                font.family: Icons.family
            }
            NumberAnimation on rotation {
                id: turn
                objectName: "discTurn"
                from: 0
                to: 360
                duration: 10000
                loops: Animation.Infinite
                running: true
                paused: !viewer.isPlaying
            }
        }
        Item { width: 1; height: 8 }
        Text {
            textFormat: Text.PlainText
            width: parent.width
            text: viewer.name
            color: Theme.white
            font.pixelSize: 20
            font.bold: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
        Text {
            textFormat: Text.PlainText
            width: parent.width
            text: viewer.path
            color: Theme.tint(Theme.white, 0.5)
            font.pixelSize: 12
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideMiddle
        }
        Slider {
            id: seekBar
            objectName: "seekBar"
            width: parent.width
            from: 0
            to: Math.max(0, viewer.duration)
            value: Math.min(Math.max(0, viewer.position), Math.max(0, viewer.duration))
            focusPolicy: Qt.NoFocus
            onMoved: viewer.seekTo(Math.round(value))
        }
        Item {
            width: parent.width
            height: positionText.implicitHeight
            Text {
                id: positionText
                textFormat: Text.PlainText
                objectName: "positionText"
                anchors.left: parent.left
                text: viewer._formatDuration(viewer.position)
                color: Theme.tint(Theme.white, 0.7)
                font.pixelSize: 13
            }
            Text {
                textFormat: Text.PlainText
                objectName: "durationText"
                anchors.right: parent.right
                text: viewer._formatDuration(viewer.duration)
                color: Theme.tint(Theme.white, 0.7)
                font.pixelSize: 13
            }
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 32
            LocalRoundButton {
                objectName: "replayButton"
                anchors.verticalCenter: parent.verticalCenter
                glyph: Icons.replay10
                glyphSize: 36
                accentColor: Theme.localMusic
                onActivated: viewer._skip(-10)
            }
            LocalRoundButton {
                objectName: "playPauseButton"
                anchors.verticalCenter: parent.verticalCenter
                glyph: viewer.isPlaying ? Icons.pause : Icons.play
                glyphSize: 64
                glyphColor: Theme.localMusic
                accentColor: Theme.localMusic
                onActivated: viewer.togglePlay()
            }
            LocalRoundButton {
                objectName: "forwardButton"
                anchors.verticalCenter: parent.verticalCenter
                glyph: Icons.forward10
                glyphSize: 36
                accentColor: Theme.localMusic
                onActivated: viewer._skip(10)
            }
        }
    }
}
