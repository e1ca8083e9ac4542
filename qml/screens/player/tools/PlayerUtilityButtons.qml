import QtQuick
import Viremo

// The utility row beside the player: aspect ratio, sleep timer, full screen, speed test.
// Shown only with an active channel. The aspect button is the player's first control: the
// row that answers for it (the desktop pane's) tells the screen whether it can take focus
// and takes it when the screen asks (the channel list's ArrowRight).
Row {
    id: row
    objectName: "playerUtilityButtons"

    required property IptvPlayerScreenState screenState
    property bool answersControlsFocus: false

    readonly property PlayerToolsController tools: row.screenState.playerTools
    readonly property var aspectRatio: row.screenState.playerArea.playerAspectRatio
    readonly property bool aspectButtonReachable: row.answersControlsFocus && aspect.visible && aspect.enabled

    spacing: 8
    visible: row.tools.hasActiveChannel

    onAspectButtonReachableChanged: row.screenState.reportFocusable(PlayerFocus.PlayerControls, row.aspectButtonReachable)
    Component.onCompleted: if (row.aspectButtonReachable) row.screenState.reportFocusable(PlayerFocus.PlayerControls, true)
    Component.onDestruction: if (row.answersControlsFocus) row.screenState.reportFocusable(PlayerFocus.PlayerControls, false)

    Connections {
        target: row.screenState
        enabled: row.aspectButtonReachable
        function onFocusRequested(target: int, index: int, column: int) {
            if (target === PlayerFocus.PlayerControls)
                aspect.forceActiveFocus()
        }
    }

    PlayerToolButton {
        id: aspect
        objectName: "toolAspect"
        icon: "aspect"
        tooltip: "Relación de Aspecto: " + row.tools.aspectRatioNameFor(row.aspectRatio)
        isActive: row.aspectRatio !== undefined && row.aspectRatio !== null
        // The mode in use is read on the button itself: a remote has no hover for the tooltip.
        badgeText: row.tools.aspectRatioNameFor(row.aspectRatio)
        onActivated: row.tools._cycleAspectRatio()
    }
    PlayerToolButton {
        objectName: "toolSleep"
        icon: "sleep"
        readonly property bool on: row.tools.sleepMinutesLeft >= 0
        tooltip: row.tools.sleepTooltip
        isActive: on
        badgeText: on ? row.tools.sleepMinutesLeft + "m" : ""
        onActivated: row.tools._showSleepTimerMenu()
    }
    PlayerToolButton {
        objectName: "toolFullscreen"
        icon: row.screenState.isNativeFullscreen ? "fullscreenExit" : "fullscreen"
        tooltip: row.screenState.isNativeFullscreen ? "Salir de Pantalla Completa" : "Pantalla Completa"
        onActivated: row.screenState._toggleNativeFullscreen()
    }
    PlayerToolButton {
        objectName: "toolSpeedTest"
        icon: "speed"
        tooltip: "Diagnóstico de Red (Speed Test)"
        onActivated: row.tools._showSpeedTestDialog()
    }
}
