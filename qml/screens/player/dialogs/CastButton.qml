import QtQuick
import Viremo
import Viremo.Core

// The player's cast button: the stop dialog while casting, receiver discovery otherwise.
FocusTile {
    id: button
    objectName: "castButton"

    required property var screenState
    readonly property var casting: screenState.casting

    width: 44; height: 44
    selected: casting.isCastActive
    onActivated: casting.castButtonPressed()
    TapHandler { onTapped: button.activated() }
    Text {
        anchors.centerIn: parent
        text: button.casting.isCastActive ? "\uD83D\uDCE1" : "\uD83D\uDCFA"
        font.family: Theme.emojiFamily
        font.pixelSize: 20
    }
}
