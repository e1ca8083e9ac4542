import QtQuick
import QtQuick.Controls
import Viremo
import Viremo.Core

// "Bloquear Categorías": one box per category; each change is stored at once.
ModalDialog {
    id: dialog
    objectName: "parentalCategoriesDialog"

    required property IptvPlayerScreenState screenState
    readonly property ParentalSettingsController settings: dialog.screenState.railDialogs.parentalSettings

    closePolicy: Popup.NoAutoClose
    visible: settings.isCategoriesDialogOpen
    onOpened: accept.forceActiveFocus()

    // The body is built with the dialog (it is small); its parts are reached by id.
    contentItem: FocusScope { // qmllint disable deferred-property-id
        implicitWidth: 300
        implicitHeight: content.implicitHeight
        Keys.onEscapePressed: (event) => { dialog.settings.closeCategoriesDialog(); event.accepted = true }
        Column {
            id: content
            width: parent.width
            spacing: 14
            Text { textFormat: Text.PlainText; text: "Bloquear Categorías"; color: Theme.white; font: Theme.titleLarge }
            ListView {
                id: list
                width: 300
                height: 400
                keyNavigationEnabled: false // arrows travel by geometry
                clip: true
                model: dialog.settings.categoryRows
                // Qt 6.4's qmllint does not see this file's ids from inside a delegate; only this dialog builds them.
                // qmllint disable unqualified
                delegate: FocusTile {
                    id: box
                    required property var modelData
                    objectName: "lockRow_" + modelData.name
                    // The rows are rebuilt on every tick: focus stays on the category ticked.
                    focusKey: "lock:" + modelData.name
                    width: list.width
                    height: 48
                    onActivated: dialog.settings.setCategoryLocked(modelData.name, !modelData.locked)
                    TapHandler { onTapped: box.activated() }
                    Row {
                        anchors.verticalCenter: parent.verticalCenter
                        x: 12
                        spacing: 12
                        Rectangle {
                            width: 22; height: 22; radius: 4
                            color: box.modelData.locked ? Theme.focusTint : Theme.transparent
                            border.color: box.modelData.locked ? Theme.focusTint : Theme.textSecondary
                            border.width: 2
                            Text { textFormat: Text.PlainText; anchors.centerIn: parent; visible: box.modelData.locked; text: Icons.check; color: Theme.white; font.family: Icons.family; font.pixelSize: 16 }
                        }
                        Text { textFormat: Text.PlainText; text: box.modelData.name; color: Theme.white; font: Theme.bodyMedium; anchors.verticalCenter: parent.verticalCenter }
                    }
                }
                // qmllint enable unqualified
            }
            FocusTile {
                id: accept
                objectName: "parentalCategoriesAccept"
                anchors.right: parent.right
                width: 120; height: 44
                onActivated: dialog.settings.closeCategoriesDialog()
                TapHandler { onTapped: accept.activated() }
                Text { textFormat: Text.PlainText; anchors.centerIn: parent; text: "Aceptar"; color: Theme.white; font.bold: true }
            }
        }
    }
}
