import QtQuick
import Viremo
import Viremo.Core

// One channel's row of programme cells over the eight-hour window; a channel without any
// programme in the window gets one placeholder cell over the whole row.
Item {
    id: row

    required property GuideController guide
    required property GuideFocusKeys owner
    required property int index
    required property string name
    // left, width, column, isNow, title, time per cell; one marker per cell.
    required property var cells
    required property var markers
    required property bool firstCellShown

    objectName: "guideRow_" + row.index
    height: 70

    // Focus on the cell of a programme (its place among the window's programmes), or on the
    // placeholder.
    function focusColumn(column: int) {
        if (placeholder.shown) {
            placeholder.forceActiveFocus()
            return
        }
        for (let i = 0; i < cellRepeater.count; ++i) {
            const cell = cellRepeater.itemAt(i) as GuideProgrammeCell
            if (cell && cell.column === column) {
                cell.forceActiveFocus()
                return
            }
        }
    }

    Rectangle { width: parent.width; height: 1; anchors.bottom: parent.bottom; color: Theme.guideCellBorder }

    // Taps for the whole row (one handler, not one per cell): one tap on a programme opens its
    // dialog once no second tap follows; two taps watch.
    function cellAt(x: real): GuideProgrammeCell {
        for (let i = 0; i < cellRepeater.count; ++i) {
            const cell = cellRepeater.itemAt(i) as GuideProgrammeCell
            if (cell && x >= cell.x && x < cell.x + cell.width)
                return cell
        }
        return null
    }
    property int tappedColumn: -1
    TapHandler {
        id: taps
        enabled: !placeholder.shown
        onTapped: (eventPoint) => {
            const cell = row.cellAt(eventPoint.position.x)
            if (!cell)
                return
            if (taps.tapCount >= 2) {
                singleTap.stop()
                row.guide._cellDoubleTapped(GuideKinds.Program, row.index)
            } else {
                row.tappedColumn = cell.column
                singleTap.restart()
            }
        }
    }
    Timer {
        id: singleTap
        interval: 400 // the usual double-click time
        onTriggered: row.guide._cellTapped(GuideKinds.Program, row.index, row.tappedColumn)
    }

    Repeater {
        id: cellRepeater
        model: row.cells.length
        // Qt 6.4's qmllint does not see this file's ids from inside a delegate.
        // qmllint disable unqualified
        GuideProgrammeCell {
            id: programmeCell
            guide: row.guide
            owner: row.owner
            rowIndex: row.index
            channelName: row.name
            cell: row.cells[programmeCell.index]
            marker: row.markers[programmeCell.index] ?? ""
        }
        // qmllint enable unqualified
    }

    FocusTile {
        id: placeholder
        readonly property string focusKey: row.name + "_special_" + row.index
        property string registeredKey: ""
        readonly property bool shown: row.cells.length === 0 && row.firstCellShown
        objectName: "guidePlaceholder_" + row.index
        visible: placeholder.shown
        x: 2; y: 4
        width: row.width - 4
        height: 62
        drawFocusLook: false
        keyHandler: function(event) { return row.guide._cellKey(GuideKinds.Placeholder, event.key, row.index, 0) }
        function register() {
            if (placeholder.registeredKey.length > 0)
                row.owner.unregisterNode(false, placeholder.registeredKey, placeholder)
            placeholder.registeredKey = placeholder.shown ? placeholder.focusKey : ""
            if (placeholder.shown)
                row.owner.registerNode(false, placeholder.focusKey, placeholder)
        }
        onFocusKeyChanged: placeholder.register()
        onShownChanged: placeholder.register()
        Component.onCompleted: placeholder.register()
        Component.onDestruction: row.owner.unregisterNode(false, placeholder.registeredKey, placeholder)
        onFocusedChanged: row.owner.nodeFocusChanged(placeholder.focusKey, placeholder.focused)
        TapHandler { onTapped: row.guide._cellTapped(GuideKinds.Placeholder, row.index, 0) }
        Rectangle {
            anchors.fill: parent
            radius: 6
            color: placeholder.focused ? Theme.focusTint : Theme.tint(Theme.white, 0.04)
            border.width: placeholder.focused ? 2 : 1
            border.color: placeholder.focused ? Theme.focusTint : Theme.tint(Theme.white, 0.08)
        }
        Text {
            textFormat: Text.PlainText
            anchors { left: parent.left; leftMargin: 12; right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
            text: "Emisión en Directo: " + row.name
            color: placeholder.focused ? Theme.white : Theme.textSecondary
            font.family: Theme.bodyFamily
            renderType: Text.NativeRendering
            font.pixelSize: 13
            font.italic: true
            elide: Text.ElideRight
        }
    }
}
