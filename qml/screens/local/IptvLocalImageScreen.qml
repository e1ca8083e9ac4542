import QtQuick
import Viremo
import Viremo.Core

// One local picture, centred, with pan and zoom (0.5 to 4 times). The file is decoded
// off the UI thread at most 4096 pixels a side and never larger than it is, so a huge photo
// costs tens of megabytes, not a gigabyte.
FocusScope {
    id: screen
    objectName: "IptvLocalImageScreen"
    property string path
    property string name

    readonly property IptvLocalImageScreenState screenState: viewer
    // Big enough for a sharp picture at full zoom on a large screen, small enough for memory.
    readonly property int decodeLimit: 4096

    IptvLocalImageScreenState {
        id: viewer
        path: screen.path
        name: screen.name
    }

    Rectangle { anchors.fill: parent; color: Theme.black }

    Flickable {
        id: pan
        objectName: "picturePan"
        anchors.fill: parent
        clip: true
        contentWidth: Math.max(width, width * viewer.zoom)
        contentHeight: Math.max(height, height * viewer.zoom)
        boundsBehavior: Flickable.StopAtBounds
        interactive: viewer.zoom > 1

        Item {
            id: canvas
            objectName: "pictureCanvas"
            width: pan.width * viewer.zoom
            height: pan.height * viewer.zoom
            x: (pan.contentWidth - width) / 2
            y: (pan.contentHeight - height) / 2

            // Fitted by its own size, not by a fill mode: with a fill mode that keeps the aspect,
            // Qt decodes the picture to cover sourceSize, scaling a small one up (a 320x240
            // picture to 5461x4096) and a panorama to far beyond it. Without one, sourceSize
            // only ever scales down, to fit inside it.
            Image {
                id: picture
                objectName: "picture"
                readonly property real fit: implicitWidth > 0 && implicitHeight > 0
                                            ? Math.min(canvas.width / implicitWidth, canvas.height / implicitHeight) : 0
                anchors.centerIn: parent
                width: implicitWidth * fit
                height: implicitHeight * fit
                source: viewer.source
                asynchronous: true
                autoTransform: true
                sourceSize.width: screen.decodeLimit
                sourceSize.height: screen.decodeLimit
            }
        }

        // Keeps the middle of the view in the middle while the zoom changes.
        property real lastZoom: 1
        Connections {
            target: viewer
            function onZoomChanged() {
                const ratio = viewer.zoom / pan.lastZoom
                pan.contentX = Math.max(0, (pan.contentX + pan.width / 2) * ratio - pan.width / 2)
                pan.contentY = Math.max(0, (pan.contentY + pan.height / 2) * ratio - pan.height / 2)
                pan.lastZoom = viewer.zoom
                pan.returnToBounds()
            }
        }
    }

    LocalPictureError {
        objectName: "pictureError"
        anchors.centerIn: parent
        visible: picture.status === Image.Error
        accent: Theme.danger
        message: "Error al cargar la imagen"
    }

    PinchHandler {
        target: null
        property real startZoom: 1
        onActiveChanged: if (active) startZoom = viewer.zoom
        onActiveScaleChanged: if (active) viewer.zoom = startZoom * activeScale
    }
    WheelHandler {
        objectName: "zoomWheel"
        onWheel: (event) => viewer.zoomBy(Math.pow(1.2, event.angleDelta.y / 120))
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
