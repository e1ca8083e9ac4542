import QtQuick
import QtQuick.Controls
import Viremo
import Viremo.Core

// "Pistas de Audio y Subtítulos": one row per audio and subtitle track the player reported.
// A choice goes to the player at once and the dialog stays open; "Aceptar" closes it. The first
// row takes focus when it opens (the first audio row, else the first subtitle row, else "Aceptar").
ModalDialog {
    id: dialog
    objectName: "trackSelectionDialog"

    required property IptvPlayerScreenState screenState
    readonly property PlayerToolsController tools: dialog.screenState.playerTools
    readonly property PlayerAreaController area: dialog.screenState.playerArea

    closePolicy: Popup.CloseOnPressOutside

    Connections {
        target: dialog.tools
        function onTrackDialogRequested() { dialog.open() }
    }
    onOpened: {
        // Rows the player reported while the dialog was closed are placed now, before arrows look for them.
        content.forceLayout()
        switch (dialog.tools._trackDialogFirstFocus()) {
        case PlayerToolsController.FirstAudioRow:
            audioRows.itemAt(0).forceActiveFocus()
            break
        case PlayerToolsController.FirstSubtitleRow:
            subtitleRows.itemAt(0).forceActiveFocus()
            break
        default:
            accept.forceActiveFocus()
            break
        }
    }

    // The body is built with the dialog (it is small); its parts are reached by id.
    contentItem: FocusScope { // qmllint disable deferred-property-id
        implicitWidth: 320
        implicitHeight: content.implicitHeight
        Column {
            id: content
            width: 320
            spacing: 6
            Text { textFormat: Text.PlainText; text: "Pistas de Audio y Subtítulos"; color: Theme.white; font: Theme.titleLarge; width: parent.width; wrapMode: Text.Wrap }
            Item { width: 1; height: 6 }
            Text { textFormat: Text.PlainText; text: "Pistas de Audio"; color: Theme.accent; font.bold: true; font.pixelSize: 13 }
            Text {
                textFormat: Text.PlainText
                objectName: "noAudioTracks"
                visible: dialog.area.audioTracks.length === 0
                text: "No se detectaron pistas adicionales"
                color: Theme.textSecondary; font.pixelSize: 13
            }
            // Qt 6.4's qmllint does not see this file's ids from inside a delegate; only this dialog builds them.
            // qmllint disable unqualified
            Repeater {
                id: audioRows
                // By count: a new choice re-reads the labels without making the rows (and their focus) again.
                model: dialog.area.audioTracks.length
                ToolChoiceRow {
                    required property int index
                    objectName: "audioTrackRow_" + index
                    width: content.width
                    label: dialog.area.audioTracks[index] ?? ""
                    marked: dialog.area.selectedAudioTrack === label
                    onActivated: dialog.tools._chooseAudioTrack(label)
                }
            }
            // qmllint enable unqualified
            Rectangle { width: parent.width; height: 1; color: Theme.tint(Theme.white, 0.1) }
            Text { textFormat: Text.PlainText; text: "Subtítulos"; color: Theme.accent; font.bold: true; font.pixelSize: 13 }
            Text {
                textFormat: Text.PlainText
                objectName: "noSubtitleTracks"
                visible: dialog.area.subtitleTracks.length === 0
                text: "No se detectaron subtítulos adicionales"
                color: Theme.textSecondary; font.pixelSize: 13
            }
            // Qt 6.4's qmllint does not see this file's ids from inside a delegate; only this dialog builds them.
            // qmllint disable unqualified
            Repeater {
                id: subtitleRows
                // By count: a new choice re-reads the labels without making the rows (and their focus) again.
                model: dialog.area.subtitleTracks.length
                ToolChoiceRow {
                    required property int index
                    objectName: "subtitleTrackRow_" + index
                    width: content.width
                    label: dialog.area.subtitleTracks[index] ?? ""
                    marked: dialog.area.selectedSubtitleTrack === label
                    onActivated: dialog.tools._chooseSubtitleTrack(label)
                }
            }
            // qmllint enable unqualified
            Item { width: 1; height: 6 }
            FocusTile {
                id: accept
                objectName: "trackDialogAccept"
                anchors.right: parent.right
                width: 120; height: 44
                onActivated: dialog.close()
                TapHandler { onTapped: accept.activated() }
                Text { textFormat: Text.PlainText; anchors.centerIn: parent; text: "Aceptar"; color: Theme.accent; font.bold: true }
            }
        }
    }
}
