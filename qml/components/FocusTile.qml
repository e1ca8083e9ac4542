import QtQuick
import Viremo
import Viremo.Core

// The base of every control a TV remote reaches (rail buttons, rows, cells, cards,
// dialog buttons). It takes focus, exposes `focused` so that its content can draw
// the focused look, and hands each key-down to `keyHandler`. Select, Enter and
// Numpad Enter act once per press: their repeats and releases stop here.
Item {
    id: tile

    // Mirrors active focus; content binds its look to it.
    readonly property bool focused: activeFocus
    // The current or selected item (amber look when not focused).
    property bool selected: false
    // Ask for focus when first shown and nothing else has it.
    property bool autofocus: false
    // Who this control is across rebuilds and layouts (a row's address): focus that lost its
    // control comes back to the one with the same key. Empty: the objectName stands for it.
    property string focusKey: ""
    // Draw the standard tinted box behind the content; off for controls that draw their own.
    property bool drawFocusLook: true
    property real radius: 10
    property color baseColor: Theme.tint(Theme.white, 0.06)

    readonly property color focusColor: Theme.focusTint
    readonly property color selectedColor: Theme.selectedTint
    readonly property color tintColor: focused ? Theme.tint(Theme.accent, 0.22)
                                               : selected ? Theme.tint(Theme.gold, 0.16) : baseColor
    readonly property color outlineColor: focused ? focusColor : selected ? selectedColor : Theme.tint(Theme.white, 0.08)
    readonly property real outlineWidth: focused ? 3 : selected ? 1.5 : 1

    // Runs on Select, Enter or Numpad Enter under the default key handler.
    signal activated()

    // Receives every key-down (never repeats or releases); answers true when it
    // handled the key. Anything answered false travels on, so arrows move focus and
    // Escape steps back. Replace it to redirect arrows; call tile.activated() or
    // tile.defaultKeyHandler(event) to keep activation.
    property var keyHandler: defaultKeyHandler

    function defaultKeyHandler(event) {
        if (FocusKeys.isActivationKey(event.key)) {
            tile.activated()
            return true
        }
        return false
    }

    activeFocusOnTab: true

    Keys.onPressed: (event) => {
        const decision = FocusKeys.decide(true, event.key, event.isAutoRepeat)
        if (decision === FocusKeys.Deliver)
            event.accepted = tile.keyHandler(event) === true
        else
            event.accepted = decision === FocusKeys.Handled
    }
    Keys.onReleased: (event) => {
        event.accepted = FocusKeys.decide(false, event.key, event.isAutoRepeat) === FocusKeys.Handled
    }

    // Takes focus when it asks for it (autofocus) and no control holds focus: focus is
    // nowhere, or only on a scope around this tile (where a control that went away left it).
    function claimAutofocus() {
        if (!autofocus)
            return
        const holder = Window.activeFocusItem
        if (holder && holder !== Window.contentItem) {
            let around = false
            for (let p = tile.parent; p && !around; p = p.parent)
                around = p === holder
            if (!around)
                return
        }
        forceActiveFocus()
    }

    Component.onCompleted: claimAutofocus()

    Rectangle {
        id: look
        objectName: "focusLook"
        z: -1
        anchors.fill: parent
        visible: tile.drawFocusLook
        radius: tile.radius
        color: tile.tintColor
        border.color: tile.outlineColor
        border.width: tile.outlineWidth
    }
}
