import QtQuick
import QtQuick.Controls
import Viremo
import Viremo.Core

// The parental settings sheet from the bottom: the PIN row and the lock row. A tap outside
// or Back closes it.
Popup {
    id: sheet
    objectName: "parentalSettingsMenu"

    required property IptvPlayerScreenState screenState
    readonly property ParentalSettingsController settings: sheet.screenState.railDialogs.parentalSettings

    parent: Overlay.overlay
    x: 0
    y: parent ? parent.height - height : 0
    width: parent ? parent.width : 400
    modal: true
    focus: true
    closePolicy: Popup.CloseOnPressOutside
    // Opened and closed on the state's change (a tap outside closes the popup itself, and
    // then tells the state).
    Connections {
        target: sheet.settings
        function onMenuChanged() { if (sheet.settings.isMenuOpen) sheet.open(); else sheet.close() }
    }
    onClosed: settings.closeMenu()
    onOpened: pinRow.forceActiveFocus()
    padding: 16

    background: Rectangle {
        color: Theme.dialog
        radius: 20
        // Only the top corners are curved.
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: parent.radius; color: parent.color }
    }

    // The body is built with the dialog (it is small); its parts are reached by id.
    contentItem: FocusScope { // qmllint disable deferred-property-id
        implicitHeight: rows.implicitHeight
        Keys.onEscapePressed: (event) => { sheet.settings.closeMenu(); event.accepted = true }
        Column {
            id: rows
            width: parent.width
            spacing: 8
            SheetRow { id: pinRow; width: rows.width; objectName: "parentalMenuPin"; icon: Icons.lock; label: "Configurar / Cambiar PIN"; onActivated: sheet.settings.chooseMenuRow(0) }
            SheetRow { width: rows.width; objectName: "parentalMenuCategories"; icon: Icons.folderOpen; label: "Bloquear Categorías"; onActivated: sheet.settings.chooseMenuRow(1) }
        }
    }

    component SheetRow: FocusTile {
        id: row
        property string icon
        property string label
        height: 56
        TapHandler { onTapped: row.activated() }
        Row {
            anchors.verticalCenter: parent.verticalCenter
            x: 16
            spacing: 14
            Icon { name: row.icon; color: Theme.accent; size: 22 }
            Text { textFormat: Text.PlainText; text: row.label; color: Theme.white; font: Theme.bodyLarge; anchors.verticalCenter: parent.verticalCenter }
        }
    }
}
