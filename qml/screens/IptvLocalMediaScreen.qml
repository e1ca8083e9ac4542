import QtQuick
import QtQuick.Controls
import Viremo
import Viremo.Core

// The local media browser: videos, photos (one picture or a folder as a slideshow) and
// music from the disk, and the history of what was opened recently.
FocusScope {
    id: screen
    objectName: "IptvLocalMediaScreen"

    IptvLocalMediaScreenState {
        id: media
        onEmptyFolderFound: emptyFolderDialog.open()
    }

    Rectangle { anchors.fill: parent; color: Theme.night }

    // App bar: its back arrow takes no keyboard focus (Escape steps back).
    Item {
        id: appBar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 64
        ToolButton {
            objectName: "localMediaBack"
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            focusPolicy: Qt.NoFocus
            text: Icons.back
            font.family: Icons.family
            font.pixelSize: 22
            onClicked: Navigator.pop()
        }
        Text {
            textFormat: Text.PlainText
            anchors.centerIn: parent
            text: "REPRODUCTOR LOCAL"
            color: Theme.white
            font.family: Theme.displayFamily
            font.pixelSize: 18
            font.weight: Font.Black
            font.letterSpacing: 2
        }
    }

    Column {
        id: choices
        anchors.top: appBar.bottom
        anchors.topMargin: 8
        x: (screen.width - width) / 2
        width: Math.min(720, screen.width - 48)
        spacing: 12

        LocalCategoryTile {
            objectName: "tileVideos"
            width: parent.width
            accent: Theme.localVideo
            icon: Icons.movie
            title: "VÍDEOS"
            subtitle: "Películas, series y archivos de vídeo"
            onActivated: media.pickVideo()
        }
        LocalCategoryTile {
            id: photosTile
            objectName: "tilePhotos"
            width: parent.width
            accent: Theme.localPhoto
            icon: Icons.image
            title: "FOTOS"
            subtitle: "Imágenes, álbumes y fotos locales"
            onActivated: photoOptions.open()
        }
        LocalCategoryTile {
            id: musicTile
            objectName: "tileMusic"
            width: parent.width
            accent: Theme.localMusic
            icon: Icons.musicNote
            title: "MÚSICA"
            subtitle: "Canciones, audios y pistas locales"
            onActivated: media.pickMusic()
        }

        Item {
            width: parent.width
            height: 56
            Text {
                textFormat: Text.PlainText
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                text: "HISTORIAL DE RECIENTES"
                color: Theme.tint(Theme.white, 0.60)
                font.family: Theme.bodyFamily
                font.pixelSize: 13
                font.bold: true
                font.letterSpacing: 1.5
            }
            LocalActionButton {
                objectName: "clearHistory"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                visible: media.recentFiles.count > 0
                implicitHeight: 40
                icon: Icons.deleteSweep
                text: "Limpiar todo"
                accent: Theme.danger
                onActivated: {
                    media._clearRecentFiles()
                    // The button goes with the history: focus stays on the screen.
                    Qt.callLater(musicTile.forceActiveFocus) // qmllint disable type
                }
            }
        }
    }

    Item {
        id: history
        anchors.top: choices.bottom
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 16
        x: choices.x
        width: choices.width

        BusyIndicator {
            objectName: "localMediaSpinner"
            anchors.centerIn: parent
            visible: media.isLoading
            running: visible
            palette.dark: Theme.localVideo
        }

        ListView {
            id: recentList
            objectName: "recentList"
            keyNavigationEnabled: false // arrows travel by geometry
            anchors.fill: parent
            visible: !media.isLoading && media.recentFiles.count > 0
            clip: true
            spacing: 8
            boundsBehavior: Flickable.StopAtBounds
            model: media.recentFiles
            // A row reaches the list and the screen state by id. qmllint 6.4 rejects that in a
            // delegate with required properties (as if it could be built in another scope);
            // here it never is.
            // qmllint disable unqualified
            delegate: RecentFileRow {
                required property int index
                required property string name
                required property string path
                required property string type
                objectName: "recentRow" + index
                // The opened entry moves to the top: focus follows the entry, not the place.
                focusKey: "recent:" + path
                width: recentList.width
                entryName: name
                entryPath: path
                entryType: type
                onActivated: media.openRecent(index)
            }
            // qmllint enable unqualified
        }

        Column {
            objectName: "emptyHistory"
            anchors.centerIn: parent
            width: parent.width
            visible: !media.isLoading && media.recentFiles.count === 0
            spacing: 8
            Text {
                textFormat: Text.PlainText
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Historial vacío"
                color: Theme.tint(Theme.white, 0.70)
                font.family: Theme.bodyFamily
                font.pixelSize: 16
                font.bold: true
            }
            Text {
                textFormat: Text.PlainText
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: "Los archivos que reproduzcas desde tu almacenamiento se listarán aquí."
                color: Theme.tint(Theme.white, 0.40)
                font.family: Theme.bodyFamily
                font.pixelSize: 13
                wrapMode: Text.Wrap
            }
        }
    }

    // Both dialogs come from the photos tile: focus goes back to it when they close.
    PhotoOptionsDialog {
        id: photoOptions
        onClosed: photosTile.forceActiveFocus()
        onSinglePhoto: media.pickPhoto()
        onFolderSlideshow: media.pickPhotoFolder()
    }
    EmptyFolderDialog {
        id: emptyFolderDialog
        onClosed: photosTile.forceActiveFocus()
    }
}
