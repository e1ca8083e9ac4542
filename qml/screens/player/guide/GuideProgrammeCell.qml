import QtQuick
import Viremo
import Viremo.Core

// One programme's cell in a guide row: a marker (red dot while this channel records its
// current programme, an indigo clock when the programme is scheduled), the title on one line
// and the start and stop. Enter or a tap opens the programme dialog; a double tap watches.
FocusTile {
    id: tile

    required property GuideController guide
    required property GuideFocusKeys owner
    // The cell's place in its row's repeater.
    required property int index
    required property int rowIndex
    required property string channelName
    // left, width, column, isNow, title, time (from the guide's rows).
    required property var cell
    required property string marker
    readonly property int column: tile.cell.column
    readonly property bool isNow: tile.cell.isNow
    readonly property string focusKey: tile.channelName + "_" + tile.cell.startMs + "_" + tile.rowIndex
    property string registeredKey: ""

    objectName: "guideCell_" + tile.rowIndex + "_" + tile.column
    x: tile.cell.left + 2
    y: 4
    width: Math.max(1, tile.cell.width - 4)
    height: 62
    drawFocusLook: false
    keyHandler: function(event) { return tile.guide._cellKey(GuideController.Program, event.key, tile.rowIndex, tile.column) }

    function register() {
        if (tile.registeredKey.length > 0)
            tile.owner.unregisterNode(false, tile.registeredKey, tile)
        tile.registeredKey = tile.focusKey
        tile.owner.registerNode(false, tile.focusKey, tile)
    }
    onFocusKeyChanged: tile.register()
    Component.onCompleted: tile.register()
    Component.onDestruction: tile.owner.unregisterNode(false, tile.registeredKey, tile)
    onFocusedChanged: tile.owner.nodeFocusChanged(tile.focusKey, tile.focused)

    // One tap opens the dialog once no second tap follows; two taps watch.
    TapHandler {
        id: taps
        onTapped: {
            if (taps.tapCount >= 2) {
                singleTap.stop()
                tile.guide._cellDoubleTapped(GuideController.Program, tile.rowIndex)
            } else {
                singleTap.restart()
            }
        }
    }
    Timer {
        id: singleTap
        interval: 400 // the usual double-click time
        onTriggered: tile.guide._cellTapped(GuideController.Program, tile.rowIndex, tile.column)
    }

    Rectangle {
        anchors.fill: parent
        radius: 6
        clip: true
        color: tile.focused ? Theme.focusTint : tile.isNow ? Theme.tint(Theme.focusTint, 0.15) : Theme.tint(Theme.white, 0.04)
        border.width: tile.focused ? 2 : 1
        border.color: tile.focused ? Theme.focusTint : tile.isNow ? Theme.tint(Theme.focusTint, 0.6) : Theme.tint(Theme.white, 0.08)

        Text {
            id: markerText
            x: 8
            y: 12
            width: tile.marker === "" ? 0 : 16
            text: tile.marker === "rec" ? "\u25CF" : tile.marker === "scheduled" ? "\u25F7" : ""
            color: tile.marker === "rec" ? Theme.recording : Theme.guideIndigo
            font.pixelSize: tile.marker === "rec" ? 10 : 13
            font.bold: true
        }
        Text {
            anchors { left: markerText.right; right: parent.right; rightMargin: 8 }
            x: 8
            y: 10
            text: tile.cell.title
            color: tile.focused ? Theme.white : tile.isNow ? Theme.gold : Theme.tint(Theme.white, 0.75)
            font.family: Theme.bodyFamily
            font.pixelSize: 13
            font.bold: tile.isNow || tile.focused
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Text {
            x: 8
            y: 34
            width: parent.width - 16
            text: tile.cell.time
            color: tile.focused ? Theme.white : Theme.textSecondary
            font.family: Theme.bodyFamily
            font.pixelSize: 11
            elide: Text.ElideRight
        }
    }
}
