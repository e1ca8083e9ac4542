import QtQuick
import Viremo

// The player's cast button, first in the cast row: the stop dialog while a cast is active,
// receiver discovery otherwise.
PlayerToolButton {
    id: button
    objectName: "castButton"

    required property IptvPlayerScreenState screenState
    readonly property CastingController casting: button.screenState.casting
    readonly property bool castActive: button.casting.isCastActive && button.casting.castDeviceName.length > 0

    icon: button.castActive ? "castConnected" : "cast"
    tooltip: button.castActive ? "Transmitiendo a " + button.casting.castDeviceName : "Transmitir a TV (Cast / AirPlay)"
    isActive: button.castActive
    onActivated: button.casting.castButtonPressed()
}
