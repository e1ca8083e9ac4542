import QtQuick
import QtQuick.Controls
import Viremo
import Viremo.Core

// The root view: the app's one navigator. Every route comes from the route factory
// (Navigator.pushNamed); the first one is "/".
Item {
    id: root
    objectName: "rootView"
    focus: true

    Rectangle { anchors.fill: parent; color: Theme.background }

    // The first pointer-down anywhere plays the click once (audio unlock); it takes no event.
    GlobalAudioUnblockWrapper { objectName: "audioUnblock"; anchors.fill: parent }

    StackView {
        id: stack
        objectName: "navigatorStack"
        anchors.fill: parent
        focus: true
        property int fadeMs: 0
        replaceEnter: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: stack.fadeMs } }
        replaceExit: Transition { NumberAnimation { property: "opacity"; from: 1; to: 0; duration: stack.fadeMs } }

        function attachTop() {
            if (currentItem)
                Navigator.attachPage(depth - 1, currentItem)
        }
    }

    Connections {
        target: Navigator
        function onPushRequested(screen, properties) { stack.push(screen, properties); stack.attachTop() }
        function onReplaceRequested(screen, properties) { stack.replace(screen, properties); stack.attachTop() }
        function onReplaceAllRequested(screen, properties, fadeMs) {
            stack.fadeMs = fadeMs
            stack.replace(null, screen, properties, fadeMs > 0 ? StackView.ReplaceTransition : StackView.Immediate)
            stack.attachTop()
        }
        function onPopRequested() { stack.pop() }
    }

    SnackBarHost {}
    FilePickerHost {}

    Component.onCompleted: {
        if (Navigator.depth === 0)
            Navigator.pushNamed("/")
    }
}
