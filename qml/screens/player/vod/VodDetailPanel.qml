import QtQuick
import Viremo
import Viremo.Core

// The title detail panel: artwork, information, seasons and episodes of a series, play,
// favourite and the offline download button. Everything comes from the videoclub state.
Rectangle {
    id: panel
    objectName: "vodDetailPanel"
    required property IptvPlayerScreenState screenState
    readonly property VideoclubController vod: screenState.videoclub
    // The subject (series or title) and its details, read untyped.
    readonly property var subject: vod.subject
    readonly property var details: vod.details
    color: Theme.chrome

    function focusTarget(target: int, index: int) {
        if (target === PlayerFocus.DetailPlayButton && playButton.visible) playButton.forceActiveFocus()
        else if (target === PlayerFocus.SeasonChip && seasonRepeater.count > 0) seasonRepeater.itemAt(0).forceActiveFocus()
        else if (target === PlayerFocus.EpisodeRow && index < episodeRepeater.count) episodeRepeater.itemAt(index).forceActiveFocus()
    }

    // A chip of the information row; the "HD" badge is a chip in the accent colour.
    component Chip: Rectangle {
        id: chip
        property alias text: chipText.text
        property color tone: Theme.white
        property bool badge: false
        height: 24; radius: 6
        width: chipText.implicitWidth + 16
        color: badge ? Theme.tint(tone, 0.15) : Theme.tint(Theme.white, 0.08)
        border.width: badge ? 1 : 0
        border.color: tone
        Text {
            id: chipText
            textFormat: Text.PlainText
            anchors.centerIn: parent
            color: chip.badge ? chip.tone : Theme.tint(Theme.white, 0.85)
            font.pixelSize: 12
            font.bold: chip.badge
        }
    }

    Rectangle { width: 1; height: parent.height; color: Theme.tint(Theme.white, 0.08) }

    Column { // no subject: the placeholder
        visible: !panel.vod.hasSubject
        anchors.centerIn: parent
        width: parent.width - 48
        spacing: 8
        Icon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: panel.vod.isSeriesMode ? Icons.videoLibrary : Icons.movie
            size: 64
            color: Theme.tint(Theme.white, 0.2)
        }
        Text {
            textFormat: Text.PlainText
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: panel.vod.isSeriesMode ? "Selecciona una serie" : "Selecciona un título"
            color: Theme.white; font.bold: true; font.pixelSize: 18
        }
        Text {
            textFormat: Text.PlainText
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            color: Theme.tint(Theme.white, 0.6)
            text: panel.vod.isSeriesMode ? "Elige una serie para ver sus temporadas, episodios e iniciar la reproducción."
                                         : "Elige una opción para ver sus detalles e iniciar la reproducción."
        }
    }

    Flickable {
        visible: panel.vod.hasSubject
        anchors.fill: parent
        anchors.leftMargin: 1
        contentHeight: content.height + 24
        clip: true
        Column {
            id: content
            width: parent.width
            spacing: 10
            Item {
                width: parent.width; height: 260
                Image { anchors.fill: parent; source: panel.subject.logoUrl ?? ""; fillMode: Image.PreserveAspectCrop; opacity: 0.15 }
                VodPosterCard {
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: 16; width: 140; height: 220
                    name: panel.subject.name || ""
                    logoUrl: panel.subject.logoUrl || ""
                    activeFocusOnTab: false
                }
            }
            Text { textFormat: Text.PlainText; x: 16; width: parent.width - 32; text: panel.subject.name || ""; color: Theme.white; font.pixelSize: 22; font.bold: true; wrapMode: Text.Wrap }
            Flow { // year, seasons or duration, rating, the "HD" badge, genres
                objectName: "detailInfoRow"
                x: 16; width: parent.width - 32
                spacing: 8
                Chip { text: panel.details.year || "" }
                Chip { text: panel.vod.isSeriesMode ? (panel.subject.seasonCount + " Temp.") : (panel.details.duration || "") }
                Row {
                    height: 24; spacing: 3
                    Icon { anchors.verticalCenter: parent.verticalCenter; name: Icons.star; size: 16; color: Theme.gold }
                    Text { textFormat: Text.PlainText; anchors.verticalCenter: parent.verticalCenter; text: panel.details.rating || ""; color: Theme.gold; font.bold: true; font.pixelSize: 13 }
                }
                Chip { objectName: "detailHdBadge"; text: "HD"; badge: true; tone: Theme.accent }
                Text { textFormat: Text.PlainText; height: 24; verticalAlignment: Text.AlignVCenter; text: panel.details.genres || ""; color: Theme.tint(Theme.white, 0.6); font.pixelSize: 12 }
            }
            Text { textFormat: Text.PlainText; x: 16; text: "SINOPSIS"; color: Theme.tint(Theme.white, 0.5); font.bold: true; font.pixelSize: 12 }
            Text { textFormat: Text.PlainText; x: 16; width: parent.width - 32; text: panel.details.description || ""; color: Theme.tint(Theme.white, 0.8); wrapMode: Text.Wrap }

            Text { textFormat: Text.PlainText; x: 16; visible: panel.vod.isSeriesMode; text: "TEMPORADAS"; color: Theme.tint(Theme.white, 0.5); font.bold: true; font.pixelSize: 12 }
            Row {
                x: 16; spacing: 8; height: 36; visible: panel.vod.isSeriesMode
                // Qt 6.4's qmllint does not see this file's ids from inside a delegate.
                // qmllint disable unqualified
                Repeater {
                    id: seasonRepeater
                    model: panel.vod.seasons
                    delegate: Rectangle {
                        required property int modelData
                        required property int index
                        objectName: "seasonChip" + index
                        activeFocusOnTab: true
                        width: label.width + 24; height: 36; radius: 18
                        readonly property bool chosen: modelData === panel.vod.selectedSeason
                        color: chosen ? (activeFocus ? Theme.accentLight : Theme.accent) : Theme.tint(Theme.white, activeFocus ? 0.2 : 0.08)
                        border.width: activeFocus ? 1.5 : 0
                        border.color: Theme.white
                        Text { id: label; textFormat: Text.PlainText; anchors.centerIn: parent; text: "Temp. " + modelData; color: Theme.white }
                        Keys.onPressed: (event) => {
                            if (event.key === Qt.Key_Down && episodeRepeater.count > 0) {
                                episodeRepeater.itemAt(0).forceActiveFocus(); event.accepted = true
                            } else if (!event.isAutoRepeat && (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Select)) {
                                panel.vod.chooseSeason(modelData); event.accepted = true
                            }
                        }
                        MouseArea { anchors.fill: parent; onClicked: panel.vod.chooseSeason(modelData) }
                    }
                }
                // qmllint enable unqualified
            }
            Text { textFormat: Text.PlainText; x: 16; visible: panel.vod.isSeriesMode; text: "EPISODIOS"; color: Theme.tint(Theme.white, 0.5); font.bold: true; font.pixelSize: 12 }
            // qmllint disable unqualified
            Repeater {
                id: episodeRepeater
                model: panel.vod.isSeriesMode ? panel.vod.episodes : []
                delegate: Rectangle {
                    required property var modelData
                    required property int index
                    objectName: "episodeRow" + index
                    activeFocusOnTab: true
                    x: 16; width: content.width - 32; height: 56; radius: 10
                    color: activeFocus ? Theme.tint(Theme.white, 0.12) : Theme.tint(Theme.white, 0.04)
                    border.width: activeFocus ? 2 : 0
                    border.color: Theme.accent
                    Rectangle { // the play icon's tile: tinted with the accent on the episode playing
                        id: episodeIcon
                        objectName: "episodePlayTile"
                        x: 10; anchors.verticalCenter: parent.verticalCenter
                        width: 36; height: 36; radius: 8
                        color: modelData.isPlaying ? Theme.tint(Theme.accent, 0.18) : Theme.tint(Theme.white, 0.06)
                        border.width: modelData.isPlaying ? 1 : 0
                        border.color: Theme.accent
                        Icon {
                            objectName: "episodePlayIcon"
                            anchors.centerIn: parent
                            name: modelData.isPlaying ? Icons.playCircle : Icons.play
                            size: modelData.isPlaying ? 26 : 22
                            color: modelData.isPlaying ? Theme.accent : Theme.tint(Theme.white, 0.7)
                        }
                    }
                    Column {
                        anchors.verticalCenter: parent.verticalCenter
                        anchors.left: episodeIcon.right; anchors.leftMargin: 12
                        anchors.right: parent.right; anchors.rightMargin: 12
                        Text { width: parent.width; text: modelData.title; textFormat: Text.PlainText; elide: Text.ElideRight; color: Theme.white; font.bold: true }
                        Text { textFormat: Text.PlainText; text: "Episodio " + modelData.episode; color: Theme.tint(Theme.white, 0.6); font.pixelSize: 12 }
                    }
                    Keys.onPressed: (event) => {
                        if (event.key === Qt.Key_Up && index === 0 && seasonRepeater.count > 0) {
                            seasonRepeater.itemAt(0).forceActiveFocus(); event.accepted = true
                        } else if (!event.isAutoRepeat && (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Select)) {
                            panel.vod.playEpisode(index); event.accepted = true
                        }
                    }
                    MouseArea { anchors.fill: parent; onClicked: panel.vod.playEpisode(index) }
                }
            }
            // qmllint enable unqualified
            VodPanelButton {
                id: playButton
                objectName: "detailPlayButton"
                visible: !panel.vod.isSeriesMode
                height: 48
                text: "Reproducir Película"
                icon: Icons.play
                filled: true
                onActivated: panel.vod.playFromPanel()
            }
            VodPanelButton {
                objectName: "favoriteButton"
                text: panel.vod.isTargetFavorite ? "Quitar de Favoritos" : "Añadir a Favoritos"
                onActivated: panel.vod.toggleFavoriteOfTarget()
            }
            VodPanelButton {
                objectName: "downloadButton"
                text: panel.vod.downloadLabel
                // 0 not downloaded, 1 downloading, 2 downloaded (VideoclubController.DownloadState).
                readonly property int downloadState: panel.vod.downloadState
                icon: downloadState === 2 ? Icons.check : Icons.download
                busy: downloadState === 1
                tinted: downloadState === 2
                tone: downloadState === 2 ? Theme.done : Theme.accent
                onActivated: panel.vod.activateDownloadButton()
            }
        }
    }
    Component.onCompleted: screenState.reportFocusable(PlayerFocus.DetailPlayButton, true)
    Component.onDestruction: screenState.reportFocusable(PlayerFocus.DetailPlayButton, false)
}
