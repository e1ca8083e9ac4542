import QtQuick
import Viremo
import Viremo.Core

// One local video file full screen, from the start, through the app's video view.
// Any key-down or a tap brings the overlay back for 4 s; Escape or Go Back leaves.
FocusScope {
    id: screen
    objectName: "IptvLocalPlayerScreen"
    property string path
    property string name

    readonly property IptvLocalPlayerScreenState screenState: viewer

    IptvLocalPlayerScreenState {
        id: viewer
        path: screen.path
        name: screen.name
    }

    Rectangle { anchors.fill: parent; color: Theme.black }

    IptvVideoPlayer {
        objectName: "localVideo"
        anchors.fill: parent
        streamUrl: screen.path
        muted: false
        startPositionSeconds: 0
        controlsByKeys: true
        controlsShown: viewer.controls.showControls
        onError: viewer._onError()
    }

    TapHandler { onTapped: viewer.controls.tap() }

    LocalViewerOverlay {
        anchors.fill: parent
        controls: viewer.controls
        name: viewer.name
        onBack: viewer.close()
    }

    Keys.onPressed: (event) => {
        const answer = viewer.controls.keyEvent(true, event.key, event.isAutoRepeat)
        if (answer === LocalOverlayControls.Close)
            viewer.close()
        event.accepted = answer !== LocalOverlayControls.Ignored
    }

    // The whole screen is the focus target when it opens (not its back button: OK there would
    // leave); the arrows reach the controls from it.
    readonly property bool holdsFocus: true
    Component.onCompleted: screen.forceActiveFocus()
}
