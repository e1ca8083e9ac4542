import QtQuick
import Viremo
import Viremo.Core

// The cast row beside the player: cast (always), record (an active channel that is not a
// recording), audio and subtitle tracks (an active channel).
Row {
    id: row
    objectName: "playerCastingButtons"

    required property IptvPlayerScreenState screenState

    readonly property PlayerToolsController tools: row.screenState.playerTools

    spacing: 8

    CastButton { screenState: row.screenState }
    PlayerToolButton {
        objectName: "toolRecord"
        visible: row.tools.showsRecordButton
        icon: row.tools.isRecording ? "stop" : "record"
        activeColor: Theme.danger
        tooltip: row.tools.isRecording ? "Detener grabación: " + row.tools.recordingElapsed
                                       : "Grabar transmisión localmente (PVR)"
        isActive: row.tools.isRecording
        onActivated: row.tools.toggleRecordingOfActiveChannel()
    }
    PlayerToolButton {
        objectName: "toolTracks"
        visible: row.tools.hasActiveChannel
        icon: "subtitles"
        tooltip: "Pistas de Audio y Subtítulos"
        onActivated: row.tools._showTrackSelectionDialog()
    }
}
