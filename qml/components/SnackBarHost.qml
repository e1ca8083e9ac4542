import QtQuick
import QtQuick.Controls
import Viremo
import Viremo.Core

// Shows the notices of the SnackBar service: floating above the content and above any open
// dialog (it lives in the window's overlay), white bold text, no outline.
Item {
    id: host
    anchors.fill: parent
    z: 1000

    // The root view is built before it is put in its window: the host starts under the root
    // view and moves into the window's overlay once there is one (a binding read at creation
    // would find no overlay and leave the host nowhere). It moves a turn later: moving while
    // the window is handed down the root's children would make the next sibling miss it.
    function moveToOverlay() {
        const overlay = host.Window.window ? host.Overlay.overlay : null
        if (overlay && host.parent !== overlay)
            host.parent = overlay
    }
    Window.onWindowChanged: Qt.callLater(host.moveToOverlay) // qmllint disable type
    Component.onCompleted: Qt.callLater(host.moveToOverlay) // qmllint disable type

    Rectangle {
        id: bar
        objectName: "snackBar"
        property bool shown: false
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
        width: Math.min(parent.width - 32, label.implicitWidth + 48)
        height: label.implicitHeight + 28
        radius: 14
        color: SnackBar.color
        opacity: shown ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 150 } }

        Text {
            id: label
            textFormat: Text.PlainText
            objectName: "snackBarText"
            anchors.centerIn: parent
            width: Math.min(implicitWidth, host.width - 80)
            text: SnackBar.text
            color: Theme.white
            font.family: Theme.bodyFamily
            font.pixelSize: 14
            font.weight: Font.ExtraBold
            wrapMode: Text.Wrap
        }
        Timer {
            id: hideTimer
            interval: SnackBar.durationMs
            onTriggered: bar.shown = false
        }
        Connections {
            target: SnackBar
            function onChanged() { bar.shown = true; hideTimer.restart() }
        }
    }
}
