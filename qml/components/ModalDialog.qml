import QtQuick
import QtQuick.Controls

// The app's one modal dialog: centred in the window's overlay above every screen, the screen
// behind darkened and keys kept inside while it is open, on the player's dark panel with 24 of
// padding (a dialog may name its own look, title, buttons and close policy). Focus goes back
// to the control that opened it by itself when it closes (the window's FocusKeeper).
Dialog {
    id: dialog
    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    focus: true
    padding: 24
    // A header (the title) brings its own space above the body.
    topPadding: dialog.header && dialog.header.visible ? 8 : dialog.padding
    background: Rectangle { color: Theme.dialog; radius: 20; border.width: 1; border.color: Theme.tint(Theme.white, 0.1) }

    // The control that takes focus each time the dialog opens (a confirmation's safe button).
    // Without it a dialog built once and opened again gives focus back to the control used
    // last, and OK at once repeats the last answer.
    property Item openingFocus: null
    onOpened: if (dialog.openingFocus) dialog.openingFocus.forceActiveFocus()
}
