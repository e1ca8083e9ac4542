import QtQuick
import Viremo
import Viremo.Core

// One programme's cell in a guide row: a marker (red dot while this channel records its
// current programme, an indigo clock when the programme is scheduled), the title on one line
// and the start and stop. Enter opens the programme dialog (taps are the row's). A cell too
// narrow for its texts makes none: a row of 5-minute programmes is mostly such cells.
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
    keyHandler: function(event) { return tile.guide._cellKey(GuideKinds.Program, event.key, tile.rowIndex, tile.column) }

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

    // No clip (a clip per cell stops the renderer from batching the grid): the texts keep inside
    // by their own width, and a cell too narrow for them shows none.
    Rectangle {
        anchors.fill: parent
        radius: 4
        antialiasing: false
        color: tile.focused ? Theme.focusTint : tile.isNow ? Theme.guideNowCell : Theme.guideCell
        border.width: tile.focused ? 2 : 1
        border.color: tile.focused ? Theme.focusTint : tile.isNow ? Theme.guideNowBorder : Theme.guideCellBorder

        // Qt 6.4's qmllint does not see this file's ids from inside an inline component.
        // qmllint disable unqualified
        Loader {
            anchors.fill: parent
            active: tile.width > 28
            sourceComponent: Item {
                Text {
                    id: markerText
                    textFormat: Text.PlainText
                    x: 8
                    y: 12
                    width: tile.marker === "" ? 0 : 16
                    text: tile.marker === "rec" ? Icons.record : tile.marker === "scheduled" ? Icons.schedule : ""
                    color: tile.marker === "rec" ? Theme.recording : Theme.guideIndigo
                    font.pixelSize: tile.marker === "rec" ? 12 : 14
                    font.family: Icons.family
                    renderType: Text.NativeRendering
                }
                Text {
                    textFormat: Text.PlainText
                    anchors { left: markerText.right; right: parent.right; rightMargin: 8 }
                    y: 10
                    text: tile.cell.title
                    color: tile.focused ? Theme.white : tile.isNow ? Theme.gold : Theme.tint(Theme.white, 0.75)
                    font.family: Theme.bodyFamily
                    renderType: Text.NativeRendering
                    font.pixelSize: 13
                    font.bold: tile.isNow || tile.focused
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Text { // where "start - stop" is wider than the cell, the stop goes under the start
                    objectName: "guideCellTime"
                    textFormat: Text.PlainText
                    x: 8
                    y: lineCount > 1 ? 29 : 34
                    width: parent.width - 16
                    text: tile.cell.time
                    color: tile.focused ? Theme.white : Theme.textSecondary
                    font.family: Theme.bodyFamily
                    renderType: Text.NativeRendering
                    font.pixelSize: 11
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
            }
        }
        // qmllint enable unqualified
    }
}
