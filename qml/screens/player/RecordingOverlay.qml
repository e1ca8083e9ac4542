import QtQuick
import Viremo.Core

// The REC badge in the player's top-left corner while the screen's own recording runs.
Item {
    id: overlay
    property bool recording: false
    property string elapsed: "00:00"
    anchors.fill: parent

    Loader {
        objectName: "recordingBadgeLoader"
        active: overlay.recording
        x: 16; y: 16
        // (Qt 6.4's qmllint does not see this file's ids from inside an inline component.)
        sourceComponent: BlinkingRecordingIndicator { objectName: "recordingBadge"; elapsed: overlay.elapsed } // qmllint disable unqualified
    }
}
