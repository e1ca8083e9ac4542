import QtQuick
import Viremo
import Viremo.Core

// The on-demand player. Desktop: the picture (or the error panel) on black, the REC badge,
// the back button (autofocus, fading in) and the utility buttons at the top right. Phone: a
// frame of the video's ratio with a full-screen button, a bar with "Volver" and the casting
// buttons, the utility buttons in a scrolling row and the title's information.
Rectangle {
    id: frame
    objectName: "vodPlayerFrame"
    required property IptvPlayerScreenState screenState
    readonly property VideoclubController vod: screenState.videoclub
    readonly property PlayerAreaController area: screenState.playerArea
    readonly property bool phone: screenState.isPhone
    // The title playing, read untyped.
    readonly property var subject: vod.subject
    readonly property bool showError: area.showsPlaybackError
    // The tool rows, given by the screen once they exist (empty until then).
    property Component utilityButtons: null
    property Component castingButtons: null
    // The error panel, given by the screen.
    property Component errorPanel: null
    readonly property Item slot: picture
    color: Theme.black

    function focusBack() {
        if (phone) phoneBack.forceActiveFocus()
        else back.forceActiveFocus()
    }

    // ---------------------------------------------------------------- the picture
    Item {
        id: box
        width: parent.width
        height: frame.phone ? Math.min(parent.height, width / frame.area.layoutAspectRatio) : parent.height
        Item { id: picture; objectName: "vodPlayerSlot"; anchors.fill: parent; visible: !frame.showError }
        Loader { anchors.fill: parent; active: frame.showError && frame.errorPanel !== null; sourceComponent: frame.errorPanel }
        Item { // the REC badge while the screen's own recording runs
            anchors.fill: parent
            BlinkingRecordingIndicator {
                visible: frame.screenState.playerTools.isRecording
                x: 16; y: frame.phone ? 16 : 64
                elapsed: frame.screenState.playerTools.recordingElapsed
            }
        }
        FocusTile { // phone: full screen
            id: fullscreenButton
            objectName: "vodFullscreenButton"
            visible: frame.phone && !frame.showError
            anchors.right: parent.right; anchors.bottom: parent.bottom; anchors.margins: 10
            width: 40; height: 40; radius: 20
            baseColor: Theme.tint(Theme.black, 0.6)
            onActivated: frame.screenState._toggleNativeFullscreen()
            // Down: back to "Volver", the bar's first control.
            keyHandler: function (event) {
                if (event.key !== Qt.Key_Down || !phoneBack.visible)
                    return fullscreenButton.defaultKeyHandler(event)
                phoneBack.forceActiveFocus()
                return true
            }
            Icon { anchors.centerIn: parent; name: Icons.fullscreen; size: 22 }
            MouseArea { anchors.fill: parent; onClicked: fullscreenButton.activated() }
        }
    }

    // ---------------------------------------------------------------- desktop
    Rectangle {
        id: back
        objectName: "vodPlayerBack"
        visible: !frame.phone
        x: 16; y: 16
        width: backText.width + 32; height: 40; radius: 20
        color: activeFocus ? Theme.accent : Theme.tint(Theme.black, 0.6)
        focus: !frame.phone
        activeFocusOnTab: !frame.phone // a stop for the arrows (the utility row lies to its right)
        opacity: 0
        Component.onCompleted: {
            fade.start()
            if (!frame.phone) forceActiveFocus()
        }
        NumberAnimation { id: fade; target: back; property: "opacity"; to: 1; duration: 500 }
        Text { id: backText; textFormat: Text.PlainText; anchors.centerIn: parent; text: frame.vod.backLabel; leftPadding: 26; color: Theme.white; font.bold: true
               Icon { name: Icons.back; size: 20; anchors.verticalCenter: parent.verticalCenter } }
        Keys.onPressed: (event) => {
            if (!event.isAutoRepeat && (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Select)) {
                event.accepted = true
                frame.vod.closePlayer(false)
            }
        }
        MouseArea { anchors.fill: parent; onClicked: frame.vod.closePlayer(false) }
    }
    Loader { // the utility buttons, 16 from the top and 80 from the right
        objectName: "vodUtilitySlot"
        active: !frame.phone && frame.utilityButtons !== null
        anchors.right: parent.right; anchors.rightMargin: 80; y: 16
        sourceComponent: frame.utilityButtons
    }

    // ---------------------------------------------------------------- phone
    Column {
        visible: frame.phone
        anchors.top: box.bottom
        width: parent.width
        height: parent.height - box.height
        Item {
            width: parent.width; height: 52
            Rectangle {
                id: phoneBack
                objectName: "vodPhoneBack"
                x: 8; anchors.verticalCenter: parent.verticalCenter
                width: phoneBackText.width + 24; height: 36; radius: 18
                color: activeFocus ? Theme.accent : Theme.tint(Theme.white, 0.08)
                activeFocusOnTab: true
                Text { id: phoneBackText; textFormat: Text.PlainText; anchors.centerIn: parent; text: "Volver"; leftPadding: 24; color: Theme.white; font.bold: true
                       Icon { name: Icons.back; size: 18; anchors.verticalCenter: parent.verticalCenter } }
                MouseArea { anchors.fill: parent; onClicked: frame.vod.closePlayer(true) }
                Keys.onPressed: (event) => {
                    if (!event.isAutoRepeat && (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Select)) {
                        event.accepted = true
                        frame.vod.closePlayer(true)
                    } else if (event.key === Qt.Key_Up && fullscreenButton.visible) {
                        // Up: the picture's one control, in its corner on the far side.
                        event.accepted = true
                        fullscreenButton.forceActiveFocus()
                    }
                }
            }
            Loader {
                objectName: "vodCastingSlot"
                active: frame.castingButtons !== null
                anchors.right: parent.right; anchors.rightMargin: 8; anchors.verticalCenter: parent.verticalCenter
                sourceComponent: frame.castingButtons
            }
        }
        Flickable {
            objectName: "vodPhoneToolRow"
            width: parent.width
            height: phoneTools.item ? (phoneTools.item as Item).implicitHeight + 12 : 0
            contentWidth: phoneTools.item ? (phoneTools.item as Item).implicitWidth + 16 : 0
            flickableDirection: Flickable.HorizontalFlick
            clip: true
            Loader { id: phoneTools; x: 8; y: 6; active: frame.phone && frame.utilityButtons !== null; sourceComponent: frame.utilityButtons }
        }
        Flickable { // the title's information
            id: infoArea
            objectName: "vodPhoneInfo"
            width: parent.width
            height: parent.height - 52 - (phoneTools.item ? (phoneTools.item as Item).implicitHeight + 12 : 0)
            contentHeight: info.height + 24
            clip: true
            readonly property var details: frame.vod.movieDetails(frame.subject.name ?? "")
            Column {
                id: info
                x: 16; y: 12
                width: parent.width - 32
                spacing: 10
                Row {
                    spacing: 12
                    VodPosterCard {
                        visible: (frame.subject.logoUrl ?? "") !== ""
                        width: 70; height: 100
                        name: frame.subject.name ?? ""
                        logoUrl: frame.subject.logoUrl ?? ""
                        showCaption: false
                        activeFocusOnTab: false
                    }
                    Column {
                        spacing: 6
                        Text { textFormat: Text.PlainText; text: frame.subject.name ?? ""; color: Theme.white; font.pixelSize: 18; font.bold: true; width: info.width - 82; wrapMode: Text.Wrap }
                        Row {
                            spacing: 8
                            VodChip { text: String(infoArea.details.year ?? "") }
                            VodChip { text: String(infoArea.details.duration ?? "") }
                            Text { textFormat: Text.PlainText; text: "★ " + (infoArea.details.rating ?? ""); color: Theme.favorite; font.pixelSize: 13 }
                        }
                    }
                }
                VodChip { visible: (frame.subject.categoryChip ?? "") !== ""; text: frame.subject.categoryChip ?? "" }
                Text { textFormat: Text.PlainText; width: parent.width; text: infoArea.details.genres ?? ""; color: Theme.tint(Theme.white, 0.6); elide: Text.ElideRight }
                Text { textFormat: Text.PlainText; text: "SINOPSIS"; color: Theme.tint(Theme.white, 0.5); font.bold: true; font.pixelSize: 12 }
                Text { textFormat: Text.PlainText; width: parent.width; text: infoArea.details.description ?? ""; color: Theme.tint(Theme.white, 0.8); wrapMode: Text.Wrap }
            }
        }
    }
}
