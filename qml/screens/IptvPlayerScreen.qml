import QtQuick
import QtQuick.Controls
import Viremo
import Viremo.Core
import Viremo.Player.Dialogs
import Viremo.Player.MultiView
import Viremo.Player.Tools
import Viremo.Player.Guide
import Viremo.Player.Vod

// The IPTV player screen: live TV and radio with the player, the guide, the videoclub,
// recordings and multi-view. Layouts (desktop, phone, fullscreen, picture-in-picture,
// multi-view) are chosen by the state; the one main player moves between them and is
// never recreated, so a layout switch never reloads the stream.
FocusScope {
    id: screen
    objectName: "IptvPlayerScreen"
    focus: true

    // Passed by the lobby; the screen always starts in "Live TV".
    property string initialMode: "Live TV"
    // The screen's state (tests read it).
    readonly property alias screenState: st
    readonly property alias mainPlayer: mainPlayer

    IptvPlayerScreenState {
        id: st
        viewWidth: screen.width
        viewHeight: screen.height
    }

    // Back (Escape) runs the screen's Back chain; only picture-in-picture lets the pop through.
    function willPop() {
        if (st.layoutKind === IptvPlayerScreenState.Pip)
            return true
        st.handleBack()
        return false
    }

    readonly property bool isDesktop: st.layoutKind === IptvPlayerScreenState.Desktop
    readonly property bool isPhoneLayout: st.layoutKind === IptvPlayerScreenState.Phone
    readonly property bool isFullscreen: st.layoutKind === IptvPlayerScreenState.Fullscreen
    readonly property bool isPip: st.layoutKind === IptvPlayerScreenState.Pip
    readonly property bool isMultiView: st.layoutKind === IptvPlayerScreenState.MultiView

    // Where the main player is shown now; the parking place hides and stops it.
    readonly property Item playerSlot: {
        if (screen.isFullscreen)
            return st.playerArea.currentPlayableUrl.length > 0 ? fullscreenSlot : parking
        if (screen.isPip)
            return pipSlot
        if (screen.isPhoneLayout) {
            if (mobile.showStrip)
                return st.playerArea.hasActiveChannel ? mobile.playerSlot : parking
            const phoneVideoclub = mobile.videoclubItem as VideoclubWorkspace
            return phoneVideoclub && phoneVideoclub.playerSlot ? phoneVideoclub.playerSlot : parking
        }
        if (screen.isDesktop && st.workspaceKind === IptvPlayerScreenState.ChannelList && st.playerArea.hasActiveChannel)
            return livePane.playerSlot
        const videoclub = videoclubLoader.item as VideoclubWorkspace
        if (screen.isDesktop && st.workspaceKind === IptvPlayerScreenState.Videoclub && videoclub
                && videoclub.playerSlot)
            return videoclub.playerSlot
        return parking
    }

    Rectangle { anchors.fill: parent; color: Theme.background }

    // ---------------------------------------------------------------- desktop and TV
    Item {
        id: desktop
        objectName: "desktopLayout"
        anchors.fill: parent
        visible: screen.isDesktop

        TopNavBar {
            id: topBar
            width: parent.width
            screenState: st
            viewWidth: screen.width
            onOpenDrawer: sidebarDrawer.open()
        }
        Row {
            anchors.top: topBar.bottom
            anchors.bottom: parent.bottom
            width: parent.width

            IconRail {
                id: rail
                height: parent.height
                screenState: st
            }
            Loader {
                id: sidebarLoader
                objectName: "categorySidebarSlot"
                active: st.showsCategorySidebar && screen.categorySidebar !== null
                visible: active
                width: active ? st.categorySidebarWidth : 0
                height: parent.height
                sourceComponent: screen.categorySidebar
            }
            Item {
                id: workspace
                width: parent.width - rail.width - sidebarLoader.width
                height: parent.height

                // Only the layout of the window's size class builds its workspaces: a hidden copy
                // would open every dialog a second time.
                Loader { // the guide grid comes with the guide's own part
                    anchors.fill: parent
                    active: !st.isPhone && st.workspaceKind === IptvPlayerScreenState.EpgGrid && screen.epgWorkspace !== null
                    sourceComponent: screen.epgWorkspace
                }
                Loader { // the videoclub and recordings workspaces
                    id: videoclubLoader
                    anchors.fill: parent
                    active: !st.isPhone && st.workspaceKind === IptvPlayerScreenState.Videoclub && screen.videoclubWorkspace !== null
                    sourceComponent: screen.videoclubWorkspace
                }
                Row {
                    anchors.fill: parent
                    visible: st.workspaceKind === IptvPlayerScreenState.ChannelList
                    Loader {
                        id: channelListLoader
                        objectName: "channelListSlot"
                        width: st.channelListWidth
                        height: parent.height
                        sourceComponent: screen.channelList
                    }
                    PlayerAndEpg {
                        id: livePane
                        width: parent.width - channelListLoader.width
                        height: parent.height
                        screenState: st
                        utilityButtons: PlayerUtilityButtons { screenState: st; answersControlsFocus: true }
                        castingButtons: PlayerCastingButtons { screenState: st }
                    }
                }
            }
        }

        // Below a width of 1100 the category sidebar lives in a side drawer.
        Drawer {
            id: sidebarDrawer
            objectName: "sidebarDrawer"
            edge: Qt.LeftEdge
            width: st.isSidebarFullWidth ? screen.width : st.categorySidebarWidth
            height: screen.height
            interactive: screen.isDesktop && st.isSidebarInDrawer
            background: Rectangle { color: Theme.chrome }
            Loader {
                anchors.fill: parent
                active: sidebarDrawer.visible && screen.categorySidebarInDrawer !== null
                sourceComponent: screen.categorySidebarInDrawer
            }
        }
    }

    // ---------------------------------------------------------------- phone
    MobileLayout {
        id: mobile
        anchors.fill: parent
        visible: screen.isPhoneLayout
        screenState: st
        categorySidebar: screen.categorySidebarInDrawer
        epgWorkspace: st.isPhone ? screen.mobileEpgWorkspace : null
        videoclubWorkspace: st.isPhone ? screen.videoclubWorkspace : null
        toolButtons: [
            PlayerUtilityButtons { screenState: st },
            PlayerCastingButtons { screenState: st }
        ]
        recordingsWorkspace: st.isPhone ? screen.recordingsWorkspace : null
    }

    // ---------------------------------------------------------------- fullscreen
    Rectangle {
        id: fullscreen
        objectName: "fullscreenLayout"
        anchors.fill: parent
        color: Theme.black
        visible: screen.isFullscreen

        Item {
            id: fullscreenBox
            visible: st.playerArea.currentPlayableUrl.length > 0
            anchors.centerIn: parent
            width: Math.min(parent.width, parent.height * st.playerArea.layoutAspectRatio)
            height: width / st.playerArea.layoutAspectRatio
            Item { id: fullscreenSlot; objectName: "fullscreenPlayerSlot"; anchors.fill: parent }
            Loader { anchors.fill: parent; active: screen.isFullscreen && st.playerArea.showsPlaybackError; sourceComponent: PlaybackErrorPanel {} }
            RecordingOverlay { recording: st.playerTools.isRecording; elapsed: st.playerTools.recordingElapsed }
        }
        FocusTile {
            id: exitFullscreen
            objectName: "exitFullscreenButton"
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.margins: 16
            width: 44; height: 44
            radius: 22
            baseColor: Theme.tint(Theme.black, 0.6)
            onActivated: screen.leaveFullscreen()
            Icon { anchors.centerIn: parent; name: Icons.close; size: 20 }
            MouseArea { anchors.fill: parent; onClicked: screen.leaveFullscreen() }
        }
    }
    function leaveFullscreen() { st.leaveFullscreen() }

    // ---------------------------------------------------------------- picture-in-picture
    Rectangle {
        objectName: "pipLayout"
        anchors.fill: parent
        color: Theme.black
        visible: screen.isPip
        Item { id: pipSlot; anchors.fill: parent }
    }

    // ---------------------------------------------------------------- multi-view
    Rectangle {
        objectName: "multiViewLayout"
        anchors.fill: parent
        color: Theme.black
        visible: screen.isMultiView
        Loader { anchors.fill: parent; active: screen.isMultiView && screen.multiViewGrid !== null; sourceComponent: screen.multiViewGrid }
    }

    // ---------------------------------------------------------------- the one main player
    Item { id: parking; visible: false }

    IptvVideoPlayer {
        id: mainPlayer
        objectName: "mainPlayer"
        parent: screen.playerSlot
        anchors.fill: parent
        // Parked: nothing plays.
        streamUrl: screen.playerSlot === parking ? "" : st.playerArea.playerStreamUrl
        muted: false
        startPositionSeconds: st.playerArea.startPositionSeconds
        progressKey: st.playerArea.progressKey
        selectedAudioTrack: st.playerArea.selectedAudioTrack
        selectedSubtitleTrack: st.playerArea.selectedSubtitleTrack
        aspectRatio: st.playerArea.playerAspectRatio
        // The phone's full-screen button sits in the picture's bottom-right corner.
        controlsTrailingInset: screen.isPhoneLayout ? 56 : 0
        onError: st.playerArea._onPlayerError()
        onTracksChanged: (audio, subtitles) => st.playerArea._onPlayerTracksChanged(audio, subtitles)
        onProgress: (url, seconds) => st.playerArea._onPlayerProgress(url, seconds)
    }

    // ---------------------------------------------------------------- focus asked for by the state
    // The state names a target; the view that owns it gives it focus. The other targets'
    // views come with their features.
    Connections {
        target: st
        function onFocusRequested(target, index, column) {
            switch (target) {
            case PlayerFocus.FirstChannelRow:
                if (screen.isDesktop && st.workspaceKind === IptvPlayerScreenState.ChannelList)
                    (channelListLoader.item as ChannelList)?.focusFirstRow()
                break
            default: {
                const videoclub = (screen.isPhoneLayout ? mobile.videoclubItem : videoclubLoader.item) as VideoclubWorkspace
                if (videoclub && (screen.isDesktop || screen.isPhoneLayout))
                    videoclub.focusTarget(target, index)
                break
            }
            }
        }
    }

    // ---------------------------------------------------------------- the sidebar and the list
    // The sidebar in a drawer closes it after a tap on a category and with its back arrow.
    // Qt 6.4's qmllint does not see this file's ids from inside an inline component or a delegate
    // (as if it could be built in another scope); here it is only built by this file's views.
    // qmllint disable unqualified
    property Component categorySidebar: Component {
        CategorySidebar { screenState: st }
    }
    property Component categorySidebarInDrawer: Component {
        CategorySidebar {
            screenState: st
            isInDrawer: true
            onDrawerCloseRequested: (screen.isPhoneLayout ? mobile.drawer : sidebarDrawer).close()
        }
    }
    property Component channelList: Component { ChannelList { screenState: st } }
    // qmllint enable unqualified
    // The guide: the desktop's and the phone's (each builds only in its own size class).
    // qmllint disable unqualified
    property Component epgWorkspace: Component { GuideWorkspace { screenState: st } }
    property Component mobileEpgWorkspace: Component { GuideWorkspace { screenState: st; inPhoneLayout: true } }
    // qmllint enable unqualified
    // The multi-view grid.
    // qmllint disable unqualified
    // Qt 6.4's qmllint does not see the file's ids from inside an inline Component.
    property Component multiViewGrid: Component { MultiViewGrid { screenState: st } }
    property Component videoclubWorkspace: Component {
        VideoclubWorkspace {
            screenState: st
            errorPanel: screen.playbackErrorPanel
            phoneCategories: screen.phoneVodCategories
            playerUtilityButtons: screen.vodUtilityButtons
            castingButtons: screen.vodCastingButtons
        }
    }
    // The on-demand player's tool rows.
    property Component vodUtilityButtons: Component { PlayerUtilityButtons { screenState: st } }
    property Component vodCastingButtons: Component { PlayerCastingButtons { screenState: st } }
    property Component recordingsWorkspace: Component { RecordingsWorkspace { screenState: st } }
    property Component playbackErrorPanel: Component { PlaybackErrorPanel {} }
    // The phone's first videoclub level: the rail beside the category list.
    property Component phoneVodCategories: Component {
        Row {
            IconRail { height: parent.height; screenState: st; inDrawer: false }
            CategorySidebar { width: parent.width - 96; height: parent.height; screenState: st }
        }
    }
    // qmllint enable unqualified

    // ---------------------------------------------------------------- dialogs
    ParentalPinDialog { screenState: st }
    ParentalSettingsMenu { screenState: st }
    ParentalCategoriesDialog { screenState: st }
    ParentalPinSettingsDialog { screenState: st }
    RecordingSettingsDialog { screenState: st }
    LanguageSelectionDialog { screenState: st }
    DeviceStatusDialog { screenState: st }
    CastDevicesDialog { screenState: st }
    CastActiveDialog { screenState: st }
    CastStatusDialog { screenState: st }
    ExitConfirmationDialog { screenState: st }
    LoadingDialog { screenState: st }
    TrackSelectionDialog { screenState: st }
    SleepTimerDialog { screenState: st }
    SpeedTestDialog { screenState: st }
}
