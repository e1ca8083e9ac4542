import QtQuick
import QtQuick.Controls
import Viremo
import Viremo.Core

// The phone page: an app bar with the drawer (rail and category sidebar), a player
// strip with its buttons, and the workspace of the mode below it.
Item {
    id: page
    objectName: "mobileLayout"

    required property IptvPlayerScreenState screenState
    // The screen's category sidebar, shown beside the rail in the drawer.
    property Component categorySidebar: null
    // The workspaces of later screens' parts (guide, videoclub, recordings); empty until built.
    property Component epgWorkspace: null
    property Component videoclubWorkspace: null
    property Component recordingsWorkspace: null
    readonly property alias playerSlot: slot
    // The tool rows under the player (utility row, then cast row) go here.
    property alias toolButtons: toolRow.data
    // The videoclub workspace while it is shown (its player frame holds the main player).
    readonly property Item videoclubItem: videoclubLoader.item as Item
    readonly property alias drawer: drawer

    readonly property string mode: page.screenState.liveList.currentMode
    readonly property bool narrowDrawer: page.mode === "Favoritos" || page.mode === "Recientes" || page.mode === "Grabaciones"
    readonly property bool hasChannel: page.screenState.playerArea.hasActiveChannel
    readonly property bool showError: page.screenState.playerArea.showsPlaybackError
    readonly property bool showStrip: page.mode !== "Movies" && page.mode !== "Series"

    // The state closes the drawer before it opens a screen over this one ("Listas").
    Connections {
        target: page.screenState
        function onCloseDrawerRequested() { drawer.close() }
        // Back from full screen: the playing channel's row.
        function onFocusRequested(target: int, index: int, column: int) {
            if (target !== PlayerFocus.PlayingChannelRow || !list.visible)
                return
            list.positionViewAtIndex(index, ListView.Contain)
            list.forceLayout()
            ArrowFocus.focusChosen(list.itemAtIndex(index))
        }
    }

    Drawer {
        id: drawer
        objectName: "mobileDrawer"
        width: page.narrowDrawer ? 96 : page.width
        height: page.height
        edge: Qt.LeftEdge
        // Only the shown phone page opens it by a drag from the edge.
        interactive: page.visible
        background: Rectangle { color: Theme.chrome }
        // Opened (by the menu button's key, or a drag), the keys go to the rail's current mode.
        onOpened: drawerRail.focusCurrentMode()
        Row {
            anchors.fill: parent
            IconRail {
                id: drawerRail
                height: parent.height
                screenState: page.screenState
                inDrawer: true
                onCloseDrawer: drawer.close()
            }
            Loader {
                active: !page.narrowDrawer && page.categorySidebar !== null
                width: parent.width - 96
                height: parent.height
                sourceComponent: page.categorySidebar
            }
        }
    }

    // App bar.
    Rectangle {
        id: appBar
        objectName: "mobileAppBar"
        width: parent.width
        height: 56
        color: Theme.chrome
        FocusTile { // the drawer holds the modes and the tools: the keys reach it too
            id: menuButton
            objectName: "mobileMenuButton"
            x: 8; width: 40; height: 40; radius: 8
            anchors.verticalCenter: parent.verticalCenter
            baseColor: Theme.transparent
            onActivated: drawer.open()
            Icon { anchors.centerIn: parent; name: Icons.menu; size: 22 }
            MouseArea { anchors.fill: parent; onClicked: menuButton.activated() }
        }
        Text {
            textFormat: Text.PlainText
            objectName: "mobileTitle"
            x: 56
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 56 - badge.width - 16
            elide: Text.ElideRight
            text: "IPTV Viremo - " + page.mode.toUpperCase()
            color: Theme.white; font.bold: true; font.pixelSize: 16
        }
        Row {
            id: badge
            objectName: "mobileAccountBadge"
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6
            Text {
                textFormat: Text.PlainText
                visible: AuthProvider.isSignedIn
                text: AuthProvider.userName
                color: Theme.white; font.pixelSize: 13
                anchors.verticalCenter: parent.verticalCenter
            }
            Rectangle {
                width: 28; height: 28; radius: 14
                color: AuthProvider.isSignedIn ? Theme.accent : Theme.transparent
                Text {
                    textFormat: Text.PlainText
                    anchors.centerIn: parent
                    text: AuthProvider.isSignedIn ? (AuthProvider.userName.length > 0 ? AuthProvider.userName.charAt(0).toUpperCase() : "U")
                                                  : Icons.account
                    color: Theme.white; font.bold: true; font.pixelSize: AuthProvider.isSignedIn ? 13 : 18
                    font.family: AuthProvider.isSignedIn ? Theme.bodyFamily : Icons.family
                }
            }
            TapHandler { onTapped: page.screenState._railAction("sidebar_account", false) }
        }
    }

    Loader {
        objectName: "mobileEpg"
        anchors.top: appBar.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        active: page.mode === "EPG" && page.epgWorkspace !== null
        sourceComponent: page.epgWorkspace
    }

    Column {
        id: body
        anchors.top: appBar.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        visible: page.mode !== "EPG"

        // Player strip: none in films and series.
        Item {
            id: strip
            width: parent.width
            visible: page.showStrip
            height: !visible ? 0 : (page.hasChannel ? box.height + tools.height : 180)

            Column { // no active channel
                objectName: "mobilePlaceholder"
                visible: !page.hasChannel
                anchors.centerIn: parent
                spacing: 8
                Icon { anchors.horizontalCenter: parent.horizontalCenter; name: Icons.play; color: Theme.accent; size: 40 }
                Text { textFormat: Text.PlainText; text: "Selecciona un canal para reproducir"; color: Theme.tint(Theme.white, 0.6); font.pixelSize: 14 }
            }

            Item {
                id: box
                objectName: "mobilePlayerBox"
                visible: page.hasChannel
                // A wide, short window (a landscape phone): the picture takes at most half of the
                // page, at its own ratio, so the list under it keeps room for its rows (and the
                // picture's buttons stay at its corners, above the tool row).
                readonly property real ratio: page.screenState.playerArea.layoutAspectRatio
                height: Math.min(parent.width / ratio, Math.max(0, body.height / 2 - tools.height))
                width: Math.min(parent.width, height * ratio)
                clip: true
                Rectangle { anchors.fill: parent; color: Theme.black }
                Item {
                    id: slot
                    objectName: "mobilePlayerSlot"
                    anchors.fill: parent
                    visible: !page.showError
                }
                Loader { anchors.fill: parent; active: page.showError; sourceComponent: PlaybackErrorPanel {} }
                RecordingOverlay {
                    recording: page.screenState.playerTools.isRecording
                    elapsed: page.screenState.playerTools.recordingElapsed
                }
                FocusTile { // favourite star
                    id: favoriteButton
                    objectName: "mobileFavoriteButton"
                    anchors.top: parent.top; anchors.right: parent.right
                    anchors.margins: 10
                    width: 36; height: 36; radius: 18
                    baseColor: Theme.tint(Theme.black, 0.5)
                    readonly property bool favorite: page.screenState.isActiveChannelFavorite
                    onActivated: page.screenState._toggleActiveChannelFavorite()
                    Icon { anchors.centerIn: parent; name: favoriteButton.favorite ? Icons.star : Icons.starOutline; color: favoriteButton.favorite ? Theme.favorite : Theme.white; size: 22 }
                    MouseArea { anchors.fill: parent; onClicked: favoriteButton.activated() }
                }
                FocusTile { // fullscreen
                    id: fullscreenButton
                    objectName: "mobileFullscreenButton"
                    visible: !page.showError
                    anchors.bottom: parent.bottom; anchors.right: parent.right
                    anchors.margins: 10
                    width: 36; height: 36; radius: 18
                    baseColor: Theme.tint(Theme.black, 0.5)
                    onActivated: page.screenState._toggleNativeFullscreen()
                    Icon { objectName: "fullscreenIcon"; anchors.centerIn: parent; name: Icons.fullscreen; size: 22 }
                    MouseArea { anchors.fill: parent; onClicked: fullscreenButton.activated() }
                }
            }
            Flickable { // utility and casting buttons, one scrolling row
                id: tools
                objectName: "mobileToolRow"
                visible: page.hasChannel
                anchors.top: box.bottom
                width: parent.width
                height: toolRow.implicitHeight > 0 ? toolRow.implicitHeight + 12 : 0
                contentWidth: toolRow.implicitWidth
                flickableDirection: Flickable.HorizontalFlick
                clip: true
                Row { id: toolRow; y: 6; spacing: 8 }
            }
        }

        // Workspace: faded in whenever the category or the mode changes.
        Item {
            id: workspace
            width: parent.width
            height: body.height - strip.height
            readonly property string workspaceKey: (page.screenState.liveList.hasSelectedCategory ? page.screenState.liveList.selectedCategory : "null") + "_" + page.mode
            onWorkspaceKeyChanged: fadeIn.restart()
            // Never fully transparent: arrows reach the rows while they fade in.
            NumberAnimation { id: fadeIn; target: workspace; property: "opacity"; from: 0.01; to: 1; duration: 250 }

            Loader {
                anchors.fill: parent
                active: page.mode === "Grabaciones" && page.recordingsWorkspace !== null
                sourceComponent: page.recordingsWorkspace
            }
            Loader {
                id: videoclubLoader
                anchors.fill: parent
                active: (page.mode === "Movies" || page.mode === "Series") && page.videoclubWorkspace !== null
                sourceComponent: page.videoclubWorkspace
            }
            ListView {
                id: list
                objectName: "mobileChannelList"
                anchors.fill: parent
                visible: page.mode !== "Grabaciones" && page.mode !== "Movies" && page.mode !== "Series"
                clip: true
                keyNavigationEnabled: false // arrows travel by geometry, as everywhere else
                model: page.screenState.liveList.shownItems
                // Qt 6.4's qmllint does not see this file's ids from inside a delegate (as if it could be
                // built in another scope); here it is only built by this list.
                // qmllint disable unqualified
                delegate: MobileChannelRow {
                    width: list.width
                    screenState: page.screenState
                }
                // qmllint enable unqualified
            }
            Text {
                textFormat: Text.PlainText
                objectName: "mobileEmptyList"
                visible: list.visible && list.count === 0
                anchors.centerIn: parent
                text: "Sin canales en esta categoría"
                color: Theme.tint(Theme.white, 0.5); font.pixelSize: 14
            }
        }
    }
}
