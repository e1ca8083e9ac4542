import QtQuick
import Viremo
import Viremo.Core

// The video surface's controls: play/pause, a seek bar for media with a duration, and the
// time. Shown while the mouse moves over the video. A full-screen viewer that answers keys
// itself (`byKeys`) also shows them while `keyShown` holds, and then they are focus stops:
// Select or Enter on play/pause toggles it, Left and Right on the seek bar step 10 s.
Item {
    id: controls
    required property IptvVideoPlayerState playerState
    property bool shown: false
    // Room kept free at the bar's right end for a button the screen lays over the picture's
    // bottom-right corner (the phone's full-screen button).
    property real trailingInset: 0
    property bool byKeys: false
    property bool keyShown: false
    readonly property bool showing: shown || (byKeys && keyShown)

    function formatTime(s) {
        s = Math.max(0, Math.floor(s))
        const h = Math.floor(s / 3600), m = Math.floor(s % 3600 / 60), sec = s % 60
        const mm = (h > 0 && m < 10 ? "0" : "") + m
        return (h > 0 ? h + ":" : "") + mm + ":" + (sec < 10 ? "0" : "") + sec
    }

    Timer {
        id: hideTimer
        interval: 3000
        onTriggered: controls.shown = false
    }

    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.NoButton
        onPositionChanged: { controls.shown = true; hideTimer.restart() }
        onExited: hideTimer.restart()
    }

    Rectangle {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 48
        color: Theme.tint(Theme.black, 0.55)
        // Hidden by keys is not quite 0: the key-down that brings the bar back must also be able
        // to move focus onto it.
        opacity: controls.showing ? 1 : controls.byKeys ? 0.001 : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 200 } }

        MouseArea {
            anchors.fill: parent
            hoverEnabled: true
            onEntered: hideTimer.stop()
            onExited: hideTimer.restart()
        }

        FocusTile {
            id: playButton
            objectName: "playPauseControl"
            activeFocusOnTab: controls.byKeys
            anchors.left: parent.left
            anchors.leftMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            width: 36; height: 36; radius: 18
            drawFocusLook: focused
            onActivated: controls.playerState.togglePause()
            Icon {
                objectName: "playPauseIcon"
                anchors.centerIn: parent
                name: controls.playerState && controls.playerState.playing ? Icons.pause : Icons.play
            }
            MouseArea {
                anchors.fill: parent
                onClicked: controls.playerState.togglePause()
            }
        }

        FocusTile {
            id: seek
            objectName: "seekControl"
            activeFocusOnTab: controls.byKeys
            anchors.left: playButton.right
            anchors.leftMargin: 8
            anchors.right: timeText.left
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            height: 20
            drawFocusLook: focused
            radius: 6
            visible: controls.playerState && controls.playerState.duration > 0
            keyHandler: function (event) {
                const step = event.key === Qt.Key_Left ? -10 : event.key === Qt.Key_Right ? 10 : 0
                if (step === 0)
                    return false
                const state = controls.playerState
                state.seekTo(Math.max(0, Math.min(state.duration, state.position + step)))
                return true
            }
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                height: 4
                radius: 2
                color: Theme.tint(Theme.white, 0.3)
                Rectangle {
                    height: parent.height
                    radius: 2
                    color: Theme.accent
                    width: controls.playerState && controls.playerState.duration > 0
                           ? parent.width * Math.min(1, controls.playerState.position / controls.playerState.duration) : 0
                }
            }
            MouseArea {
                anchors.fill: parent
                onClicked: function(mouse) {
                    controls.playerState.seekTo(controls.playerState.duration * mouse.x / width)
                }
            }
        }

        Text {
            id: timeText
            objectName: "playerTimeText"
            textFormat: Text.PlainText
            anchors.right: parent.right
            anchors.rightMargin: 16 + controls.trailingInset
            anchors.verticalCenter: parent.verticalCenter
            color: Theme.white
            font.pixelSize: 13
            text: !controls.playerState ? "" : controls.playerState.duration > 0
                  ? controls.formatTime(controls.playerState.position) + " / " + controls.formatTime(controls.playerState.duration)
                  : controls.formatTime(controls.playerState.position)
        }
    }
}
