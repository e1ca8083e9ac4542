import QtQuick
import Viremo
import Viremo.Core

// The one video view: live channels, radio, films, episodes, recordings,
// downloads, multi-view slots and local video. Fills the area it is given.
//
//   IptvVideoPlayer {
//       anchors.fill: parent
//       streamUrl: url; muted: false; startPositionSeconds: resumeAt
//       onError: showErrorOverlay()
//       onTracksChanged: (audio, subtitles) => ...
//       onProgress: (url, seconds) => ...
//   }
Item {
    id: root

    // Parameters.
    property string streamUrl
    property bool muted: false
    property int startPositionSeconds: 0
    // What the resume point is stored under ("": the stream URL).
    property string progressKey
    property string selectedAudioTrack
    property string selectedSubtitleTrack
    // undefined: the video's own aspect; Infinity: stretch to fill; a number: that width/height ratio.
    property var aspectRatio: undefined
    // Room the controls bar keeps free at its right end (see PlayerDefaultControls).
    property real controlsTrailingInset: 0
    // A full-screen viewer that answers keys itself: its playback controls show while
    // `controlsShown` holds and the arrows reach them.
    property bool controlsByKeys: false
    property bool controlsShown: false

    // Callbacks.
    signal error()
    signal tracksChanged(var audioLabels, var subtitleLabels)
    signal progress(string streamUrl, int seconds)

    readonly property alias playerState: playerState
    readonly property alias videoItem: video

    IptvVideoPlayerState {
        id: playerState
        streamUrl: root.streamUrl
        muted: root.muted
        startPositionSeconds: root.startPositionSeconds
        progressKey: root.progressKey
        selectedAudioTrack: root.selectedAudioTrack
        selectedSubtitleTrack: root.selectedSubtitleTrack
        onError: root.error()
        onTracksChanged: (audio, subtitles) => root.tracksChanged(audio, subtitles)
        onProgress: (url, seconds) => root.progress(url, seconds)
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.black
    }

    // Engine path: the video surface, laid out for the aspect mode.
    Item {
        id: surfaceArea
        anchors.fill: parent
        visible: !playerState.isYoutube && playerState.isInitialized
        clip: true
        readonly property var layout: playerState.surfaceLayout(width, height, root.aspectRatio)

        MpvVideoItem {
            id: video
            objectName: "videoSurface"
            x: surfaceArea.layout.x
            y: surfaceArea.layout.y
            width: surfaceArea.layout.width
            height: surfaceArea.layout.height
            source: playerState.videoSource
            transform: Scale {
                xScale: surfaceArea.layout.xScale
                yScale: surfaceArea.layout.yScale
            }
        }

        // Subtitles, drawn by the view from the engine's subtitle text.
        Rectangle {
            objectName: "subtitleBox"
            visible: subtitle.visible
            x: subtitle.x + (subtitle.width - subtitle.contentWidth) / 2
            y: subtitle.y
            width: subtitle.contentWidth
            height: subtitle.contentHeight
            color: Theme.scrim
        }
        Text {
            id: subtitle
            textFormat: Text.PlainText
            objectName: "subtitleText"
            visible: text.length > 0
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 24
            text: playerState.subtitleText
            color: Theme.white
            font.pixelSize: 32
            font.weight: Font.Normal
            lineHeight: 1.4
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
        }

        PlayerDefaultControls {
            anchors.fill: parent
            playerState: playerState
            trailingInset: root.controlsTrailingInset
            byKeys: root.controlsByKeys
            keyShown: root.controlsShown
        }
    }

    // YouTube path: the embedded player at 16:9, created only for such addresses.
    Loader {
        id: youtubeLoader
        objectName: "youtubeLoader"
        active: playerState.isYoutube && playerState.isYoutubeReady
        anchors.centerIn: parent
        width: Math.min(parent.width, parent.height * 16 / 9)
        height: width * 9 / 16
        source: active ? "IptvYoutubePlayer.qml" : ""
        onLoaded: item.embedUrl = Qt.binding(() => playerState.youtubeEmbedUrl)
    }

    // Until the surface (or the embedded player) is there.
    PlayerSpinner {
        objectName: "loadingIndicator"
        anchors.centerIn: parent
        visible: playerState.isYoutube ? !playerState.isYoutubeReady : !playerState.isInitialized
    }

    // Reconnection overlay.
    Rectangle {
        objectName: "reconnectOverlay"
        anchors.fill: parent
        visible: playerState.isReconnecting
        color: Theme.tint(Theme.black, 0.85)
        Column {
            anchors.centerIn: parent
            spacing: 0
            PlayerSpinner {
                anchors.horizontalCenter: parent.horizontalCenter
                strokeWidth: 3
            }
            Item { width: 1; height: 20 }
            Text {
                textFormat: Text.PlainText
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Ajustando señal de transmisión..."
                color: Theme.white
                font.pixelSize: 16
                font.bold: true
                font.letterSpacing: 0.5
            }
            Item { width: 1; height: 8 }
            Text {
                textFormat: Text.PlainText
                objectName: "reconnectAttemptText"
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Intento " + playerState.reconnectAttempts + " de " + playerState.maxReconnectAttempts
                color: Theme.tint(Theme.white, 0.6)
                font.pixelSize: 13
            }
        }
    }
}
