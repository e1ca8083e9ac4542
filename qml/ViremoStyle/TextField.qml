import QtQuick
import QtQuick.Templates as T
import Viremo.Core

// Filled input fields: 60 % dark fill, radius 16; focused, the app's one focus look (an
// orange 2 px outline).
T.TextField {
    id: control
    // The space above and below the text at the field's own height. A field given a lower
    // height gives up that space, never its text line: the vertical padding is what the height
    // leaves beside one whole line, so a 38 high filter still shows what is typed.
    readonly property real roomyPadding: 18
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset, 200)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + 2 * roomyPadding)
    leftPadding: 20
    rightPadding: 20
    topPadding: Math.max(0, Math.min(roomyPadding, Math.floor((height - contentHeight) / 2)))
    bottomPadding: topPadding
    color: Theme.textPrimary
    placeholderTextColor: Theme.tint(Theme.textSecondary, 0.5)
    selectionColor: Theme.primary
    selectedTextColor: Theme.white
    font: Theme.bodyLarge
    verticalAlignment: TextInput.AlignVCenter

    Text {
        textFormat: Text.PlainText
        x: control.leftPadding
        y: control.topPadding
        width: control.width - control.leftPadding - control.rightPadding
        height: control.height - control.topPadding - control.bottomPadding
        text: control.placeholderText
        font: control.font
        color: control.placeholderTextColor
        verticalAlignment: control.verticalAlignment
        visible: !control.length && !control.preeditText
        elide: Text.ElideRight
    }
    background: Rectangle {
        radius: Theme.inputRadius
        color: Theme.inputFill
        border.width: control.activeFocus ? 2 : 1
        border.color: control.activeFocus ? Theme.focus : Theme.inputIdleOutline
    }
}
