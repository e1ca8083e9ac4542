import QtQuick
import Viremo
import Viremo.Core

// The icon rail: modes and search at the top, tools and dialogs at the bottom. When the
// window is too short for both groups they scroll as one column. Shared by the desktop
// layout (inline) and the phone layout (inside the side drawer).
Rectangle {
    id: rail
    objectName: rail.inDrawer ? "iconRailDrawer" : "iconRail"

    required property IptvPlayerScreenState screenState
    property bool inDrawer: false
    // The drawer holding this rail closes (phone and drawer layouts).
    signal closeDrawer()

    // Bindings read the state's properties, so they follow its changes; labels follow the
    // language (a binding that calls tr() depends on it).
    function tr(key: string): string { return IptvLocale.tr(key) }
    // (Qt 6.4's qmllint does not know the array methods of a string list property.)
    function present(type: string): bool { return rail.screenState.liveList.presentTypes.indexOf(type) >= 0 } // qmllint disable type
    function mode(): string { return rail.screenState.liveList.currentMode }
    // Focus on the button of the mode in force (the first shown button without one): where a
    // drawer that opens this rail puts the keys.
    function focusCurrentMode() {
        let first = null
        for (let i = 0; i < upper.children.length; ++i) {
            const button = upper.children[i] as RailButton
            if (!button || !button.visible)
                continue
            if (button.isActive) {
                button.forceActiveFocus()
                return
            }
            first = first ?? button
        }
        first?.forceActiveFocus()
    }
    function run(key: string) {
        if (rail.screenState._railAction(key, rail.inDrawer))
            rail.closeDrawer()
    }

    width: 96
    color: Theme.chrome
    Rectangle { anchors.right: parent.right; width: 1; height: parent.height; color: Theme.tint(Theme.white, 0.06) }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, upper.implicitHeight + lower.implicitHeight + 24)
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: upper
            objectName: "railUpper"
            y: 12
            x: (scroller.width - width) / 2
            spacing: 4

            RailButton {
                objectName: "rail_mode_channels"
                icon: Icons.liveTv; label: rail.tr("mode_channels")
                visible: rail.present("Live TV")
                isActive: rail.mode() === "Live TV"
                // The controller hands its shown rows out untyped.
                autofocus: rail.screenState.liveList.shownItems.count === 0 // qmllint disable type
                onAction: rail.run("mode_channels")
            }
            RailButton {
                objectName: "rail_mode_movies"
                icon: Icons.movie; label: rail.tr("mode_movies")
                visible: rail.present("Movies")
                isActive: rail.mode() === "Movies"
                onAction: rail.run("mode_movies")
            }
            RailButton {
                objectName: "rail_mode_series"
                icon: Icons.series; label: rail.tr("mode_series")
                visible: rail.present("Series")
                isActive: rail.mode() === "Series"
                onAction: rail.run("mode_series")
            }
            RailButton {
                objectName: "rail_mode_radios"
                icon: Icons.radio; label: rail.tr("mode_radios")
                visible: rail.present("Radios")
                isActive: rail.mode() === "Radios"
                onAction: rail.run("mode_radios")
            }
            RailButton {
                objectName: "rail_mode_epg"
                icon: Icons.guide; label: rail.tr("mode_epg")
                visible: rail.present("Live TV")
                isActive: rail.mode() === "EPG"
                onAction: rail.run("mode_epg")
            }
            RailButton {
                objectName: "rail_mode_favorites"
                icon: Icons.star; label: rail.tr("mode_favorites")
                isActive: rail.mode() === "Favoritos"
                onAction: rail.run("mode_favorites")
            }
            RailButton {
                objectName: "rail_mode_recents"
                icon: Icons.history; label: rail.tr("mode_recents")
                isActive: rail.mode() === "Recientes"
                onAction: rail.run("mode_recents")
            }
            RailButton {
                id: recordingsButton
                objectName: "rail_mode_recordings"
                icon: Icons.record; label: rail.tr("mode_recordings")
                isActive: rail.mode() === "Grabaciones"
                onAction: rail.run("mode_recordings")
                // Into the recordings workspace's first tab, when it is there to take focus.
                arrowRightHandler: function () { return recordingsButton.isActive && rail.screenState._focusRecordingsTab() }
            }
            RailButton {
                objectName: "rail_sidebar_search"
                icon: Icons.search; label: rail.tr("sidebar_search")
                isActive: rail.screenState.liveList.isSearchVisible
                onAction: rail.run("sidebar_search")
            }
        }

        Column {
            id: lower
            objectName: "railLower"
            y: scroller.contentHeight - implicitHeight - 12
            x: (scroller.width - width) / 2
            spacing: 4

            RailButton {
                objectName: "rail_sidebar_multiview"
                icon: Icons.multiView; label: rail.tr("sidebar_multiview")
                onAction: rail.run("sidebar_multiview")
            }
            RailButton {
                objectName: "rail_sidebar_account"
                label: rail.tr("sidebar_account")
                customIcon: AuthProvider.isSignedIn ? avatar : accountOutline
                onAction: rail.run("sidebar_account")
            }
            RailButton {
                objectName: "rail_sidebar_parental"
                icon: Icons.shield; label: rail.tr("sidebar_parental")
                onAction: rail.run("sidebar_parental")
            }
            RailButton {
                objectName: "rail_sidebar_language"
                icon: Icons.language; label: rail.tr("sidebar_language")
                onAction: rail.run("sidebar_language")
            }
            RailButton {
                objectName: "rail_sidebar_playlists"
                icon: Icons.playlists; label: rail.tr("sidebar_playlists")
                onAction: rail.run("sidebar_playlists")
            }
            RailButton {
                objectName: "rail_sidebar_reload"
                icon: Icons.refresh; label: rail.tr("sidebar_reload")
                onAction: rail.run("sidebar_reload")
            }
            RailButton {
                objectName: "rail_sidebar_settings"
                icon: Icons.settings; label: rail.tr("sidebar_settings")
                onAction: rail.run("sidebar_settings")
            }
            RailButton {
                objectName: "rail_sidebar_exit"
                icon: Icons.power; label: rail.tr("sidebar_exit")
                color: Theme.danger
                onAction: rail.run("sidebar_exit")
            }
        }
    }

    Component {
        id: accountOutline
        Icon { name: Icons.account; size: 24; color: Theme.tint(Theme.white, 0.55) }
    }
    Component {
        id: avatar
        Rectangle {
            width: 24; height: 24; radius: 12
            color: Theme.accent
            Text {
                textFormat: Text.PlainText
                anchors.centerIn: parent
                text: AuthProvider.userName.length > 0 ? AuthProvider.userName.charAt(0).toUpperCase() : "U"
                color: Theme.white; font.bold: true; font.pixelSize: 12
            }
        }
    }
}
