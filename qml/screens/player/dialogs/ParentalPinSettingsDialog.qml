import QtQuick
import QtQuick.Controls
import Viremo
import Viremo.Core

// "Ajustar PIN de Control Parental": the field starts empty; the stored value is never shown.
ModalDialog {
    id: dialog
    objectName: "parentalPinSettingsDialog"

    required property IptvPlayerScreenState screenState
    readonly property ParentalSettingsController settings: dialog.screenState.railDialogs.parentalSettings

    closePolicy: Popup.NoAutoClose
    visible: settings.isPinSettingsOpen
    width: Math.min(420, parent ? parent.width - 40 : 420)
    onOpened: { field.clear(); field.forceActiveFocus() }

    // The body is built with the dialog (it is small); its parts are reached by id.
    contentItem: FocusScope { // qmllint disable deferred-property-id
        implicitHeight: content.implicitHeight
        Keys.onEscapePressed: (event) => { dialog.settings.cancelPinSettings(); event.accepted = true }
        Column {
            id: content
            width: parent.width
            spacing: 14
            Text { textFormat: Text.PlainText; width: parent.width; wrapMode: Text.Wrap; text: "Ajustar PIN de Control Parental"; color: Theme.white; font: Theme.titleLarge }
            TextField {
                id: field
                objectName: "parentalPinSettingsField"
                width: parent.width
                placeholderText: "Introduce un PIN de 4 dígitos"
                echoMode: TextInput.Password
                inputMethodHints: Qt.ImhDigitsOnly
                maximumLength: 4
                color: Theme.white
                onTextEdited: dialog.settings.pinSettingsEdited(text)
                Keys.onDownPressed: save.forceActiveFocus()
            }
            Text {
                textFormat: Text.PlainText
                width: parent.width
                wrapMode: Text.Wrap
                text: "Si dejas el PIN vacío, se desactivará la solicitud de control parental."
                color: Theme.textSecondary
                font: Theme.bodyMedium
            }
            Row {
                anchors.right: parent.right
                spacing: 12
                FocusTile {
                    id: cancel
                    objectName: "parentalPinSettingsCancel"
                    width: 130; height: 44
                    onActivated: dialog.settings.cancelPinSettings()
                    TapHandler { onTapped: cancel.activated() }
                    Text { textFormat: Text.PlainText; anchors.centerIn: parent; text: "Cancelar"; color: Theme.white; font.bold: true }
                }
                FocusTile {
                    id: save
                    objectName: "parentalPinSettingsSave"
                    width: 130; height: 44
                    onActivated: dialog.settings.savePinSettings()
                    TapHandler { onTapped: save.activated() }
                    Text { textFormat: Text.PlainText; anchors.centerIn: parent; text: "Guardar"; color: Theme.white; font.bold: true }
                }
            }
        }
    }
}
