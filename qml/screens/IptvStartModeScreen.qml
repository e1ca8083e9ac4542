import QtQuick
import QtQuick.Controls
import Viremo
import Viremo.Core

// The screen the app opens with: how to play today — local files, IPTV lists or the YouTube site.
FocusScope {
    id: screen
    objectName: "IptvStartModeScreen"

    IptvStartModeScreenState { id: state }

    Rectangle { anchors.fill: parent; color: Theme.night }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, content.implicitHeight + 48)
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: content
            width: Math.min(550, scroller.width - 48)
            x: (scroller.width - width) / 2
            y: Math.max(24, (scroller.height - implicitHeight) / 2)
            spacing: 0

            // Header
            Column {
                id: header
                width: parent.width
                spacing: 12
                opacity: 0
                transform: Translate { id: headerShift; y: -100 }
                Rectangle {
                    width: 96; height: 96; radius: 48
                    anchors.horizontalCenter: parent.horizontalCenter
                    color: Theme.tint(Theme.accent, 0.10)
                    Icon { objectName: "headerBadgeIcon"; anchors.centerIn: parent; name: Icons.liveTv; size: 56; color: Theme.accent }
                }
                Row {
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 8
                    Text { textFormat: Text.PlainText; text: "IPTV"; color: Theme.white; font.family: Theme.displayFamily; font.pixelSize: 32; font.weight: Font.Normal }
                    Text { textFormat: Text.PlainText; text: "Viremo"; color: Theme.white; font.family: Theme.displayFamily; font.pixelSize: 32; font.weight: Font.Black }
                }
                Text {
                    textFormat: Text.PlainText
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "¿Cómo deseas reproducir hoy?"
                    color: Theme.tint(Theme.white, 0.54)
                    font.family: Theme.bodyFamily
                    font.pixelSize: 14
                }
                ParallelAnimation {
                    running: true
                    NumberAnimation { target: header; property: "opacity"; to: 1; duration: 600; easing.type: Easing.OutCubic }
                    NumberAnimation { target: headerShift; property: "y"; to: 0; duration: 600; easing.type: Easing.OutCubic }
                }
            }

            Item { width: 1; height: 48 }

            Column {
                id: cards
                width: parent.width
                spacing: 16
                opacity: 0
                transform: Translate { id: cardsShift; y: 100 }

                StartModeCard {
                    objectName: "cardLocal"
                    width: parent.width
                    cardColor: Theme.localMedia
                    icon: Icons.folderOpen
                    title: "MIS ARCHIVOS"
                    description: "Tus propios archivos de vídeo, música e imágenes desde el almacenamiento o USB."
                    onActivated: state._navigateToLocal()
                }
                StartModeCard {
                    objectName: "cardIptv"
                    width: parent.width
                    cardColor: Theme.accent
                    icon: Icons.connectedTv
                    title: "IPTV"
                    description: "Canales de TV, películas, series y radios desde tus listas M3U en internet."
                    onActivated: state._navigateToOnline()
                }
                StartModeCard {
                    objectName: "cardYoutube"
                    width: parent.width
                    cardColor: Theme.videoSite
                    icon: Icons.videoDisplay
                    title: "YOUTUBE TV"
                    description: "Reproduce emisiones en directo y vídeos de la plataforma."
                    onActivated: state.navigateToYoutube()
                }
                ParallelAnimation {
                    running: true
                    NumberAnimation { target: cards; property: "opacity"; to: 1; duration: 700; easing.type: Easing.OutCubic }
                    NumberAnimation { target: cardsShift; property: "y"; to: 0; duration: 700; easing.type: Easing.OutCubic }
                }
            }

            Item { width: 1; height: 24 }
        }
    }
}
