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
        text: button.casting.isCastActive ? Icons.castConnected : Icons.cast
        color: button.casting.isCastActive ? Theme.accent : Theme.white
        font.family: Icons.family
        font.pixelSize: 22
    }
}
