import QtQuick
import QtQuick.Controls
import Viremo
import Viremo.Core
import Viremo.Player.Tools

// The videoclub workspace on the desktop: the on-demand player, the recordings workspace, the
// home catalogue, or the poster grid beside the detail panel, as the state chooses.
Item {
    id: ws
    objectName: "videoclubWorkspace"
    required property var screenState
    readonly property var vod: screenState.videoclub
    // Where the screen puts its one main player while a title plays here.
    readonly property Item playerSlot: playerLoader.item ? playerLoader.item.slot : null

    function focusTarget(target, index) {
        if (target === PlayerFocus.VodPlayerBack && playerLoader.item)
            playerLoader.item.focusBack()
        else if (target === PlayerFocus.RecordingsTab && recordingsLoader.item)
            recordingsLoader.item.focusFirstTab()
        else if (gridLoader.item)
            gridLoader.item.focusTarget(target, index)
    }

    Loader {
        id: playerLoader
        anchors.fill: parent
        active: ws.vod.viewKind === VideoclubView.Player
        sourceComponent: Rectangle {
            color: Theme.black
            readonly property alias slot: frame
            function focusBack() { back.forceActiveFocus() }
            Item { id: frame; anchors.fill: parent }
            Rectangle {
                id: back
                objectName: "vodPlayerBack"
                x: 16; y: 16
                width: backText.width + 32; height: 40; radius: 20
                color: activeFocus ? Theme.accent : Theme.tint(Theme.black, 0.6)
                focus: true
                activeFocusOnTab: true // a stop for the arrows (the utility row lies to its right)
                opacity: 0
                Component.onCompleted: { fade.start(); forceActiveFocus() }
                NumberAnimation { id: fade; target: back; property: "opacity"; to: 1; duration: 500 }
                Text { id: backText; anchors.centerIn: parent; text: "← " + ws.vod.backLabel; color: Theme.white; font.bold: true }
                Keys.onPressed: (event) => {
                    if (!event.isAutoRepeat && (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Select)) {
                        event.accepted = true
                        ws.vod.closePlayer(false)
                    }
                }
                MouseArea { anchors.fill: parent; onClicked: ws.vod.closePlayer(false) }
            }
            // The player's utility row in the top right corner.
            PlayerUtilityButtons {
                y: 16
                anchors.right: parent.right
                anchors.rightMargin: 80
                screenState: ws.screenState
            }
        }
    }

    Loader {
        id: recordingsLoader
        anchors.fill: parent
        active: ws.vod.viewKind === VideoclubView.Recordings
        sourceComponent: RecordingsWorkspace { screenState: ws.screenState }
    }

    Loader {
        id: homeLoader
        anchors.fill: parent
        active: ws.vod.viewKind === VideoclubView.HomeCatalogue
        sourceComponent: VodHomeCatalogue { screenState: ws.screenState }
    }

    Loader {
        id: gridLoader
        anchors.fill: parent
        active: ws.vod.viewKind === VideoclubView.DesktopGrid || ws.vod.viewKind === VideoclubView.PhoneGrid
                || ws.vod.viewKind === VideoclubView.PhoneDetail
        sourceComponent: Row {
            function focusTarget(target, index) { detail.focusTarget(target, index) }
            // A phone shows the grid or the panel alone. Below 768 on the desktop the panel would
            // fill the width: the grid keeps one column and the panel takes the rest.
            readonly property real panelWidth: ws.vod.viewKind === VideoclubView.PhoneGrid ? 0
                : ws.vod.viewKind === VideoclubView.PhoneDetail ? width
                : width >= 768 ? 360 : Math.max(0, width - 182)
            VodPosterGrid { width: parent.width - parent.panelWidth; height: parent.height; screenState: ws.screenState }
            VodDetailPanel { id: detail; width: parent.panelWidth; height: parent.height; screenState: ws.screenState }
        }
    }
}
