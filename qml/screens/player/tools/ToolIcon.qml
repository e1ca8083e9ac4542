import QtQuick
import Viremo.Core

// The player's tool-button icons by the names the buttons use, from the icon table:
// aspect, sleep, fullscreen, fullscreenExit, speed, cast, castConnected, record, stop, subtitles.
Icon {
    required property string kind

    name: ({
        aspect: Icons.aspectRatio,
        sleep: Icons.bedtime,
        fullscreen: Icons.fullscreen,
        fullscreenExit: Icons.fullscreenExit,
        speed: Icons.speed,
        cast: Icons.cast,
        castConnected: Icons.castConnected,
        record: Icons.record,
        stop: Icons.stop,
        subtitles: Icons.subtitles
    })[kind] ?? ""
    size: 20
}
