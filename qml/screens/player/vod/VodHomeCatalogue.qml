import QtQuick
import QtQuick.Controls
import Viremo
import Viremo.Core

// The home catalogue: "Continuar Viendo" first, then one row of posters per category.
ListView {
    id: list
    objectName: "vodHomeCatalogue"
    required property IptvPlayerScreenState screenState
    readonly property VideoclubController vod: screenState.videoclub
    clip: true
    spacing: 24
    keyNavigationEnabled: false // arrows travel by geometry across the whole screen
    // Qt 6.4's qmllint does not see this file's ids from inside a header or a delegate.
    // qmllint disable unqualified
    header: Column {
        width: list.width
        visible: list.vod.continueWatching.count > 0
        height: visible ? implicitHeight + 24 : 0
        spacing: 8
        Text { textFormat: Text.PlainText; x: 16; text: "Continuar Viendo"; color: Theme.white; font.pixelSize: 18; font.bold: true }
        ListView {
            x: 16; width: parent.width - 32; height: 160
            orientation: ListView.Horizontal
            spacing: 16
            keyNavigationEnabled: false
            model: list.vod.continueWatching
            // A focus stop each; the first asks for focus when the catalogue opens.
            delegate: FocusTile {
                id: continueCard
                required property int index
                required property string name
                required property string logoUrl
                required property string progressText
                required property int seconds
                objectName: "continueCard" + index
                focusKey: "continue:" + name
                width: 220; height: 160; radius: 12
                drawFocusLook: false
                autofocus: index === 0
                onActivated: list.vod.chooseContinueCard(index)
                Rectangle { // the card's face
                    anchors.fill: parent; radius: 12
                    color: Theme.slate
                    border.width: continueCard.focused ? 2 : 1
                    border.color: continueCard.focused ? Theme.accent : Theme.tint(Theme.white, 0.1)
                }
                Rectangle { // the soft glow of the focused card
                    objectName: "continueGlow"
                    z: -1
                    anchors.fill: parent
                    anchors.margins: -4
                    radius: parent.radius + 4
                    color: Theme.transparent
                    border.width: 4
                    border.color: Theme.tint(Theme.accent, 0.3)
                    visible: continueCard.focused
                }
                Image { // the title's logo behind, dimmed
                    id: backdrop
                    anchors.fill: parent
                    anchors.margins: 1
                    source: continueCard.logoUrl
                    fillMode: Image.PreserveAspectCrop
                    asynchronous: true
                    opacity: 0.4
                    visible: status === Image.Ready
                }
                Icon { // no logo, or it failed: a dim film icon
                    visible: !backdrop.visible
                    anchors.centerIn: parent
                    name: Icons.movie
                    size: 48
                    color: Theme.tint(Theme.white, 0.15)
                }
                Icon {
                    objectName: "continuePlayIcon"
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: 12
                    name: Icons.playCircle
                    size: 40
                    color: Theme.accent
                }
                Column {
                    anchors.bottom: parent.bottom; anchors.bottomMargin: 12; x: 12; width: parent.width - 24
                    Text { width: parent.width; text: continueCard.name; textFormat: Text.PlainText; color: Theme.white; font.pixelSize: 13; font.bold: true; elide: Text.ElideRight }
                    Text { textFormat: Text.PlainText; text: continueCard.progressText; color: Theme.tint(Theme.white, 0.7); font.pixelSize: 12 }
                }
                Rectangle { // the progress bar's faint track, half of it filled
                    anchors.bottom: parent.bottom; width: parent.width; height: 4; color: Theme.tint(Theme.white, 0.15)
                    Rectangle { width: parent.width / 2; height: parent.height; color: Theme.accent }
                }
                MouseArea { anchors.fill: parent; onClicked: list.vod.chooseContinueCard(index) }
            }
        }
    }
    model: vod.catalogueRows
    delegate: Column {
        id: rowItem
        required property int index
        required property string heading
        required property VodTitlesModel titles
        width: list.width
        spacing: 8
        Text { textFormat: Text.PlainText; x: 16; text: rowItem.heading; color: Theme.white; font.pixelSize: 18; font.bold: true }
        ListView {
            x: 16; width: parent.width - 32; height: 180
            orientation: ListView.Horizontal
            spacing: 16
            keyNavigationEnabled: false
            model: rowItem.titles
            delegate: VodPosterCard {
                required property int index
                required name
                required logoUrl
                required property bool isSelected
                objectName: "catalogueCard_" + rowItem.index + "_" + index
                focusKey: "catalogue:" + rowItem.heading + ":" + name
                width: 120; height: 180
                selected: isSelected
                // Without continue cards the first card of the first row asks for the focus.
                autofocus: rowItem.index === 0 && index === 0 && list.vod.continueWatching.count === 0
                onActivated: list.vod.chooseCatalogueTitle(rowItem.index, index)
            }
        }
    }
    // qmllint enable unqualified

    ModalDialog { // resume or start again
        objectName: "resumeDialog"
        visible: list.vod.isResumeDialogOpen
        title: "Reanudar Reproducción"
        closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
        onRejected: list.vod.answerResumeDialog(0)
        onClosed: if (list.vod.isResumeDialogOpen) list.vod.answerResumeDialog(0)
        contentItem: Text { textFormat: Text.PlainText; text: list.vod.resumeDialogText; wrapMode: Text.Wrap; color: Theme.white }
        footer: DialogButtonBox {
            Button { text: "Empezar de nuevo"; flat: true; onClicked: list.vod.answerResumeDialog(1) }
            Button { text: "Reanudar"; onClicked: list.vod.answerResumeDialog(2) }
        }
    }
}
