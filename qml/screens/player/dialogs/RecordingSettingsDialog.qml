import QtQuick
import QtQuick.Controls
import Viremo
import Viremo.Core

// The settings dialog: the folder PVR recordings are written to. A tap outside closes it
// without saving; the folder is checked and stored by the state.
ModalDialog {
    id: dialog
    objectName: "recordingSettingsDialog"

    required property IptvPlayerScreenState screenState
    readonly property RailDialogsController dialogs: dialog.screenState.railDialogs

    closePolicy: Popup.CloseOnPressOutside
    width: Math.min(500, parent ? parent.width - 40 : 500)
    Connections {
        target: dialog.dialogs
        function onSettingsChanged() { if (dialog.dialogs.isSettingsOpen) dialog.open(); else dialog.close() }
    }
    onClosed: dialogs.closeSettings()
    onOpened: choose.forceActiveFocus()


    // The body is built with the dialog (it is small); its parts are reached by id.
    contentItem: FocusScope { // qmllint disable deferred-property-id
        implicitHeight: content.implicitHeight
        Keys.onEscapePressed: (event) => { dialog.dialogs.closeSettings(); event.accepted = true }
        Column {
            id: content
            width: parent.width
            spacing: 12
            Row {
                spacing: 10
                Icon { name: Icons.settings; color: Theme.accent; size: 24 }
                Text { textFormat: Text.PlainText; text: dialog.screenState._tr("settings_title"); color: Theme.white; font: Theme.titleLarge }
            }
            Text { textFormat: Text.PlainText; text: dialog.screenState._tr("settings_recording_path"); color: Theme.white; font.bold: true }
            Text { textFormat: Text.PlainText; width: parent.width; wrapMode: Text.Wrap; text: dialog.screenState._tr("settings_recording_path_desc"); color: Theme.textSecondary; font: Theme.bodyMedium }
            Rectangle {
                width: parent.width
                height: folderText.implicitHeight + 20
                radius: 8
                color: Theme.tint(Theme.white, 0.05)
                Text {
                    id: folderText
                    textFormat: Text.PlainText
                    objectName: "recordingSettingsFolder"
                    anchors.fill: parent
                    anchors.margins: 10
                    wrapMode: Text.WrapAnywhere
                    readonly property bool isDefault: dialog.dialogs.settingsChosenFolder === ""
                    text: isDefault ? "[Default] " + dialog.dialogs.settingsDefaultFolder : dialog.dialogs.settingsChosenFolder
                    color: isDefault ? Theme.textSecondary : Theme.focusTint
                }
            }
            Row {
                spacing: 12
                FocusTile {
                    id: choose
                    width: 210; height: 44
                    onActivated: dialog.dialogs.chooseSettingsFolder()
                    TapHandler { onTapped: choose.activated() }
                    Row { anchors.centerIn: parent; spacing: 6; Icon { name: Icons.folder; size: 18; anchors.verticalCenter: parent.verticalCenter } Text { textFormat: Text.PlainText; text: dialog.screenState._tr("settings_choose_folder"); color: Theme.white; anchors.verticalCenter: parent.verticalCenter } }
                }
                FocusTile {
                    id: reset
                    width: 210; height: 44
                    onActivated: dialog.dialogs.settingsUseDefaultFolder()
                    TapHandler { onTapped: reset.activated() }
                    Row { anchors.centerIn: parent; spacing: 6; Icon { name: Icons.restore; size: 18; anchors.verticalCenter: parent.verticalCenter } Text { textFormat: Text.PlainText; text: dialog.screenState._tr("settings_default_folder"); color: Theme.white; anchors.verticalCenter: parent.verticalCenter } }
                }
            }
            Text {
                textFormat: Text.PlainText
                objectName: "recordingSettingsError"
                width: parent.width
                visible: dialog.dialogs.settingsError !== ""
                wrapMode: Text.Wrap
                text: dialog.dialogs.settingsError
                color: Theme.danger
            }
            Row {
                anchors.right: parent.right
                spacing: 12
                FocusTile {
                    id: cancel
                    width: 130; height: 44
                    onActivated: dialog.dialogs.closeSettings()
                    TapHandler { onTapped: cancel.activated() }
                    Text { textFormat: Text.PlainText; anchors.centerIn: parent; text: dialog.screenState._tr("parental_cancel"); color: Theme.white; font.bold: true }
                }
                FocusTile {
                    id: save
                    width: 180; height: 44
                    onActivated: dialog.dialogs.saveSettings()
                    TapHandler { onTapped: save.activated() }
                    Text { textFormat: Text.PlainText; anchors.centerIn: parent; text: dialog.screenState._tr("settings_save_btn"); color: Theme.white; font.bold: true }
                }
            }
        }
    }
}
