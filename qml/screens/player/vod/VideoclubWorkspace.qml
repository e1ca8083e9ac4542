import QtQuick
import Viremo

// The videoclub workspace, desktop and phone: the on-demand player, the recordings workspace,
// the home catalogue, the phone's category list, or the poster grid and the detail panel, as
// the state chooses.
Item {
    id: ws
    objectName: "videoclubWorkspace"
    required property IptvPlayerScreenState screenState
    readonly property VideoclubController vod: screenState.videoclub
    readonly property int kind: vod.viewKind
    // Where the screen puts its one main player while a title plays here.
    readonly property Item playerSlot: (playerLoader.item as VodPlayerFrame)?.slot ?? null
    // The phone's level 0 (the rail beside the category list), given by the screen.
    property Component phoneCategories: null
    // The player's tool rows (utility and casting buttons); empty until the tools land.
    property Component playerUtilityButtons: null
    property Component castingButtons: null
    // The error panel that stands in for the picture, given by the screen.
    property Component errorPanel: null

    function focusTarget(target: int, index: int) {
        if (target === PlayerFocus.VodPlayerBack && playerLoader.item)
            (playerLoader.item as VodPlayerFrame).focusBack()
        else if (target === PlayerFocus.RecordingsTab && recordingsLoader.item)
            (recordingsLoader.item as RecordingsWorkspace).focusFirstTab()
        else if (gridLoader.item)
            (gridLoader.item as VodGridAndPanel).focusTarget(target, index)
    }

    // Qt 6.4's qmllint does not see this file's ids from inside an inline component.
    // qmllint disable unqualified
    Loader {
        id: playerLoader
        anchors.fill: parent
        active: ws.kind === VideoclubView.Player
        sourceComponent: VodPlayerFrame {
            screenState: ws.screenState
            utilityButtons: ws.playerUtilityButtons
            castingButtons: ws.castingButtons
            errorPanel: ws.errorPanel
        }
    }

    Loader {
        id: recordingsLoader
        anchors.fill: parent
        active: ws.kind === VideoclubView.Recordings
        sourceComponent: RecordingsWorkspace { screenState: ws.screenState }
    }

    Loader {
        id: homeLoader
        anchors.fill: parent
        active: ws.kind === VideoclubView.HomeCatalogue
        sourceComponent: VodHomeCatalogue { screenState: ws.screenState }
    }

    Loader {
        objectName: "vodPhoneCategories"
        anchors.fill: parent
        active: ws.kind === VideoclubView.PhoneCategories && ws.phoneCategories !== null
        sourceComponent: ws.phoneCategories
    }

    Loader {
        id: gridLoader
        anchors.fill: parent
        active: ws.kind === VideoclubView.DesktopGrid || ws.kind === VideoclubView.PhoneGrid
                || ws.kind === VideoclubView.PhoneDetail
        sourceComponent: VodGridAndPanel { screenState: ws.screenState }
    }
    // qmllint enable unqualified
}
