import QtQuick
import QtQuick.Controls
import Viremo
import "../../components"

// The phone page: an app bar with the drawer (rail and category sidebar), a player
// strip with its buttons, and the workspace of the mode below it.
Item {
    id: page
    objectName: "mobileLayout"

    property var screenState
    // The screen's category sidebar, shown beside the rail in the drawer.
    property Component categorySidebar: null
    // The workspaces of later screens' parts (guide, videoclub, recordings); empty until built.
    property Component epgWorkspace: null
    property Component videoclubWorkspace: null
    property Component recordingsWorkspace: null
    readonly property alias playerSlot: slot
    readonly property alias drawer: drawer

    readonly property string mode: screenState ? screenState.liveList.currentMode : ""
    readonly property bool narrowDrawer: ["Favoritos", "Recientes", "Grabaciones"].indexOf(mode) >= 0
    readonly property bool hasChannel: screenState ? screenState.playerArea.hasActiveChannel : false
    readonly property bool showError: screenState ? screenState.playerArea.showsPlaybackError : false
    readonly property bool showStrip: mode !== "Movies" && mode !== "Series"

    Drawer {
        id: drawer
        objectName: "mobileDrawer"
        width: page.narrowDrawer ? 96 : page.width
        height: page.height
        edge: Qt.LeftEdge
        // Only the shown phone page opens it by a drag from the edge.
        interactive: page.visible
        background: Rectangle { color: "#0B0B0F" }
        Row {
            anchors.fill: parent
            IconRail {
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
        color: "#0B0B0F"
        Rectangle { // the menu takes no keyboard focus
            objectName: "mobileMenuButton"
            x: 8; width: 40; height: 40; radius: 8
            anchors.verticalCenter: parent.verticalCenter
            color: "transparent"
            Text { anchors.centerIn: parent; text: "\u2630"; color: "white"; font.pixelSize: 20 }
            MouseArea { anchors.fill: parent; onClicked: drawer.open() }
        }
        Text {
            objectName: "mobileTitle"
            x: 56
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 56 - badge.width - 16
            elide: Text.ElideRight
            text: "IPTV Viremo - " + page.mode.toUpperCase()
            color: "white"; font.bold: true; font.pixelSize: 16
        }
        Row {
            id: badge
            objectName: "mobileAccountBadge"
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6
            Text {
                visible: AuthProvider.isSignedIn
                text: AuthProvider.userName
                color: "white"; font.pixelSize: 13
                anchors.verticalCenter: parent.verticalCenter
            }
            Rectangle {
                width: 28; height: 28; radius: 14
                color: AuthProvider.isSignedIn ? "#FF5A1F" : "transparent"
                Text {
                    anchors.centerIn: parent
                    text: AuthProvider.isSignedIn ? (AuthProvider.userName.length > 0 ? AuthProvider.userName.charAt(0).toUpperCase() : "U")
                                                  : "\uD83D\uDC64"
                    color: "white"; font.bold: true; font.pixelSize: 13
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
                Text { anchors.horizontalCenter: parent.horizontalCenter; text: "\u25B6"; color: "#FF5A1F"; font.pixelSize: 36 }
                Text { text: "Selecciona un canal para reproducir"; color: Qt.rgba(1, 1, 1, 0.6); font.pixelSize: 14 }
            }

            Item {
                id: box
                objectName: "mobilePlayerBox"
                visible: page.hasChannel
                width: parent.width
                height: width / (page.screenState ? page.screenState.playerArea.layoutAspectRatio : 16 / 9)
                clip: true
                Rectangle { anchors.fill: parent; color: "black" }
                Item {
                    id: slot
                    objectName: "mobilePlayerSlot"
                    anchors.fill: parent
                    visible: !page.showError
                }
                Loader { anchors.fill: parent; active: page.showError; source: "PlaybackErrorPanel.qml" }
                RecordingOverlay {
                    recording: page.screenState ? page.screenState.playerTools.isRecording : false
                    elapsed: page.screenState ? page.screenState.playerTools.recordingElapsed : "00:00"
                }
                Rectangle { // favourite star
                    objectName: "mobileFavoriteButton"
                    anchors.top: parent.top; anchors.right: parent.right
                    anchors.margins: 10
                    width: 36; height: 36; radius: 18
                    color: Qt.rgba(0, 0, 0, 0.5)
                    readonly property bool favorite: page.screenState.isActiveChannelFavorite
                    Text { anchors.centerIn: parent; text: parent.favorite ? "\u2605" : "\u2606"; color: parent.favorite ? "#FFD600" : "white"; font.pixelSize: 20 }
                    MouseArea { anchors.fill: parent; onClicked: page.screenState._toggleActiveChannelFavorite() }
                }
                Rectangle { // fullscreen
                    objectName: "mobileFullscreenButton"
                    visible: !page.showError
                    anchors.bottom: parent.bottom; anchors.right: parent.right
                    anchors.margins: 10
                    width: 36; height: 36; radius: 18
                    color: Qt.rgba(0, 0, 0, 0.5)
                    Text { anchors.centerIn: parent; text: "\u26F6"; color: "white"; font.pixelSize: 18 }
                    MouseArea { anchors.fill: parent; onClicked: page.screenState._toggleNativeFullscreen() }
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
            readonly property string workspaceKey: (page.screenState && page.screenState.liveList.hasSelectedCategory ? page.screenState.liveList.selectedCategory : "null") + "_" + page.mode
            onWorkspaceKeyChanged: fadeIn.restart()
            NumberAnimation { id: fadeIn; target: workspace; property: "opacity"; from: 0; to: 1; duration: 250 }

            Loader {
                anchors.fill: parent
                active: page.mode === "Grabaciones" && page.recordingsWorkspace !== null
                sourceComponent: page.recordingsWorkspace
            }
            Loader {
                anchors.fill: parent
                active: (page.mode === "Movies" || page.mode === "Series") && page.videoclubWorkspace !== null
                sourceComponent: page.videoclubWorkspace
            }
            ListView {
                id: list
                objectName: "mobileChannelList"
                anchors.fill: parent
                visible: ["Grabaciones", "Movies", "Series"].indexOf(page.mode) < 0
                clip: true
                model: page.screenState ? page.screenState.liveList.shownItems : null
                delegate: MobileChannelRow {
                    width: list.width
                    screenState: page.screenState
                }
            }
            Text {
                objectName: "mobileEmptyList"
                visible: list.visible && list.count === 0
                anchors.centerIn: parent
                text: "Sin canales en esta categoría"
                color: Qt.rgba(1, 1, 1, 0.5); font.pixelSize: 14
            }
        }
    }
}
