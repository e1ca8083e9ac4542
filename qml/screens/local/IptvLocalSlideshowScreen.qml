import QtQuick
import Viremo
import Viremo.Core

// The pictures of one folder, one page each, advancing by themselves (3, 5, 8 or 12 s).
// Only the shown page and its two neighbours hold a decoded picture, each decoded off
// the UI thread at about the screen's size.
FocusScope {
    id: screen
    objectName: "IptvLocalSlideshowScreen"
    property list<string> imagePaths
    property string folderName

    readonly property IptvLocalSlideshowScreenState screenState: viewer

    IptvLocalSlideshowScreenState {
        id: viewer
        imagePaths: screen.imagePaths.slice()
        folderName: screen.folderName
        onPageRequested: (index, durationMs, easing) => pages.animateTo(index, durationMs, easing)
    }

    Rectangle { anchors.fill: parent; color: Theme.black }

    ListView {
        id: pages
        objectName: "slideshowPages"
        anchors.fill: parent
        orientation: ListView.Horizontal
        snapMode: ListView.SnapOneItem
        boundsBehavior: Flickable.StopAtBounds
        cacheBuffer: 0
        reuseItems: false
        model: viewer.imagePaths.length
        // The page whose picture (and neighbours') is decoded: the animation's goal while one runs.
        property int shownIndex: slide.running ? slide.targetIndex : viewer.currentIndex

        function animateTo(index, durationMs, easing) {
            slide.stop()
            slide.targetIndex = index
            slide.from = contentX
            slide.to = originX + index * width
            slide.duration = durationMs
            slide.easing.type = easing
            slide.start()
        }
        function reportPage() {
            if (width <= 0)
                return
            const index = Math.round((contentX - originX) / width)
            if (index >= 0 && index < count)
                viewer._onPageChanged(index)
        }
        onContentXChanged: reportPage()
        onMovementEnded: reportPage()
        // A hand swipe takes over from a step still sliding: the two would fight over the position.
        onDraggingChanged: if (dragging) slide.stop()

        NumberAnimation {
            id: slide
            property int targetIndex: 0
            target: pages
            property: "contentX"
            onFinished: viewer._onPageChanged(targetIndex)
        }

        // A page reaches the page view and the state by id. qmllint 6.4 rejects that in a
        // delegate with required properties (as if it could be built in another scope); here it never is.
        // qmllint disable unqualified
        delegate: Item {
            id: page
            required property int index
            width: pages.width
            height: pages.height
            readonly property bool decoded: viewer.isNearShown(index, pages.shownIndex)
            // Decoded to fit the page (at most 3840x2160), never larger than the file, and fitted
            // by its own size: a fill mode that keeps the aspect makes Qt decode it to cover
            // sourceSize instead (a panorama far beyond the page, a small picture scaled up).
            Image {
                id: picture
                objectName: "slidePicture"
                readonly property real fit: implicitWidth > 0 && implicitHeight > 0
                                            ? Math.min(page.width / implicitWidth, page.height / implicitHeight) : 0
                anchors.centerIn: parent
                width: implicitWidth * fit
                height: implicitHeight * fit
                source: page.decoded ? viewer.pictureUrl(page.index) : ""
                asynchronous: true
                cache: false
                autoTransform: true
                sourceSize.width: Math.min(3840, Math.max(1, page.width))
                sourceSize.height: Math.min(2160, Math.max(1, page.height))
            }
            LocalPictureError {
                anchors.centerIn: parent
                visible: picture.status === Image.Error
                accent: Theme.tint(Theme.white, 0.6)
            }
        }
    }

    TapHandler { onTapped: viewer.controls.tap() }

    // Controls: the top row and the bottom block, with their darkening gradients.
    Item {
        id: overlay
        anchors.fill: parent
        readonly property bool shown: viewer.controls.showControls
        // Hidden is not quite 0: arrow navigation skips fully transparent items, and the
        // key-down that brings the controls back must also be able to move focus onto them.
        opacity: shown ? 1 : 0.001
        Behavior on opacity { NumberAnimation { duration: 250 } }

        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            height: 120
            gradient: Gradient {
                GradientStop { position: 0; color: Theme.tint(Theme.black, 0.7) }
                GradientStop { position: 1; color: Theme.transparent }
            }
        }
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 180
            gradient: Gradient {
                GradientStop { position: 0; color: Theme.transparent }
                GradientStop { position: 1; color: Theme.tint(Theme.black, 0.8) }
            }
        }

        // Top row.
        Item {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 24
            height: 52
            LocalRoundButton {
                objectName: "backButton"
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                glyph: Icons.back
                glyphSize: 24
                glyphColor: Theme.white
                accentColor: Theme.localPhoto
                fill: Theme.tint(Theme.black, 0.5)
                acceptsPointer: overlay.shown
                onActivated: viewer.close()
            }
            Rectangle {
                objectName: "folderChip"
                anchors.centerIn: parent
                width: Math.min(counter.implicitWidth + 32, parent.width - 2 * 72)
                height: counter.implicitHeight + 16
                radius: height / 2
                color: Theme.tint(Theme.black, 0.5)
                Text {
                    id: counter
                    textFormat: Text.PlainText
                    objectName: "folderCounter"
                    anchors.centerIn: parent
                    width: Math.min(implicitWidth, parent.width - 32)
                    text: viewer.counterText
                    color: Theme.white
                    font.pixelSize: 15
                    font.bold: true
                    elide: Text.ElideMiddle
                }
            }
            Item { anchors.right: parent.right; width: 48; height: 48 } // keeps the chip centred
        }

        // Bottom block.
        Column {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 24
            spacing: 16

            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 8
                Text {
                    textFormat: Text.PlainText
                    anchors.verticalCenter: parent.verticalCenter
                    text: "INTERVALO: "
                    color: Theme.tint(Theme.white, 0.7)
                    font.pixelSize: 13
                    font.bold: true
                }
                // qmllint disable unqualified
                Repeater {
                    model: viewer.intervalChoices
                    LocalIntervalChip {
                        required property int modelData
                        objectName: "intervalChip" + modelData
                        seconds: modelData
                        chosen: viewer.intervalSeconds === modelData
                        acceptsPointer: overlay.shown
                        onActivated: viewer._setSpeed(modelData)
                    }
                }
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 24
                LocalRoundButton {
                    objectName: "previousButton"
                    acceptsPointer: overlay.shown
                    anchors.verticalCenter: parent.verticalCenter
                    glyph: Icons.chevronLeft
                    onActivated: viewer.previous()
                }
                LocalRoundButton {
                    objectName: "playPauseButton"
                    acceptsPointer: overlay.shown
                    anchors.verticalCenter: parent.verticalCenter
                    glyph: viewer.isPlaying ? Icons.pause : Icons.play
                    glyphSize: 52
                    glyphColor: Theme.localPhoto
                    onActivated: viewer._togglePlay()
                }
                LocalRoundButton {
                    objectName: "nextButton"
                    acceptsPointer: overlay.shown
                    anchors.verticalCenter: parent.verticalCenter
                    glyph: Icons.chevronRight
                    onActivated: viewer.next()
                }
            }
        }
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
