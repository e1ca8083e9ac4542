import QtQuick
import Viremo

// The poster grid beside the detail panel on the desktop; on a phone the grid (level 1, under
// the "Categorías" header) or the panel (level 2, under the "Catálogo" header) alone.
// Desktop below 768: the panel would fill the width, so the grid keeps one column (182 px)
// and the panel takes the rest.
Item {
    id: area
    required property IptvPlayerScreenState screenState
    readonly property VideoclubController vod: screenState.videoclub
    readonly property bool phoneGrid: vod.viewKind === VideoclubView.PhoneGrid
    readonly property bool phoneDetail: vod.viewKind === VideoclubView.PhoneDetail
    readonly property bool phone: phoneGrid || phoneDetail
    readonly property real panelWidth: phoneGrid ? 0 : phoneDetail ? width : width >= 768 ? 360 : Math.max(0, width - 182)

    function focusTarget(target: int, index: int) { detail.focusTarget(target, index) }

    // The desktop row fades in whenever the category or the mode changes (never fully
    // transparent, so that arrows reach the posters while it fades in).
    readonly property string fadeKey: (screenState.liveList.hasSelectedCategory ? screenState.liveList.selectedCategory : "null")
                                      + "_" + screenState.liveList.currentMode
    onFadeKeyChanged: if (!phone) fade.restart()
    NumberAnimation { id: fade; target: body; property: "opacity"; from: 0.01; to: 1; duration: 250 }

    VodMobileHeader {
        id: header
        visible: area.phone
        width: parent.width
        height: visible ? 56 : 0
        title: area.phoneDetail ? "Catálogo" : "Categorías"
        onBack: area.vod.setPhoneLevel(area.phoneDetail ? 1 : 0)
    }

    Row {
        id: body
        anchors.top: header.bottom
        width: parent.width
        height: parent.height - header.height
        VodPosterGrid {
            width: parent.width - area.panelWidth
            height: parent.height
            visible: width > 0
            screenState: area.screenState
            phone: area.phone
        }
        VodDetailPanel {
            id: detail
            width: area.panelWidth
            height: parent.height
            visible: width > 0
            screenState: area.screenState
        }
    }
}
