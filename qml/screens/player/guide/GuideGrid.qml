import QtQuick
import Viremo
import Viremo.Core

// The guide grid: the channel column under "CANALES" beside the programme area, which holds
// the time header and the programme rows in one sideways scroll. The two vertical lists keep
// in step through the guide's scroll controllers (equal offsets, equal 70 px rows), so moving
// focus scrolls both axes with the plain ensure-visible of focus traversal.
FocusScope {
    id: grid
    objectName: "guideGrid"

    required property GuideController guide
    readonly property GuideRowsModel rows: grid.guide.rows
    readonly property alias channelList: channels
    readonly property alias programmeList: programmes
    readonly property alias programmeArea: area

    // The focus keys of the cells now built.
    readonly property alias focusKeys: keys
    readonly property int focusNodeCount: keys.count
    GuideFocusKeys {
        id: keys
        scopeHasFocus: grid.activeFocus
    }

    // The guide goes (another mode, another layout): the lists let go of their rows first, so
    // that none is left half built in the background. Qt 6.4 corrupts its QML heap (a crash at
    // the next garbage collection) when a list goes while a row beyond its edges is still being
    // built.
    Component.onDestruction: {
        channels.model = null
        programmes.model = null
    }

    // Focus asked for by the state (the search field lives in the workspace).
    function focusTarget(target: int, index: int, column: int) {
        if (grid.rows.count === 0)
            return
        if (target === PlayerFocus.GuideFirstCell) {
            channels.positionViewAtBeginning()
            channels.forceLayout()
            const first = channels.itemAtIndex(0)
            if (first)
                first.forceActiveFocus()
            return
        }
        if (index < 0 || index >= grid.rows.count)
            return
        if (target === PlayerFocus.GuideChannelCell) {
            channels.positionViewAtIndex(index, ListView.Contain)
            channels.forceLayout()
            const cell = channels.itemAtIndex(index)
            if (cell)
                cell.forceActiveFocus()
        } else if (target === PlayerFocus.GuideProgramCell) {
            programmes.positionViewAtIndex(index, ListView.Contain)
            programmes.forceLayout()
            const row = programmes.itemAtIndex(index) as GuideProgrammeRow
            row?.focusColumn(column)
        }
    }

    // ---------------------------------------------------------------- the channel column
    Column {
        id: channelColumn
        width: 240
        height: parent.height
        Rectangle {
            width: parent.width
            height: 48
            color: Theme.chrome
            Text {
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                x: 16
                text: "CANALES"
                color: Theme.textSecondary
                font.family: Theme.bodyFamily
                renderType: Text.NativeRendering
                font.pixelSize: 12
                font.bold: true
                font.letterSpacing: 1.5
            }
        }
        ListView {
            id: channels
            objectName: "guideChannelList"
            width: parent.width
            height: parent.height - 48
            clip: true
            model: grid.rows
            keyNavigationEnabled: false // arrows travel by geometry
            boundsBehavior: Flickable.StopAtBounds
            readonly property ScrollController controller: grid.guide.epgChannelScrollController
            onContentYChanged: channels.controller.offset = channels.contentY
            Connections {
                target: channels.controller
                function onJumpRequested(offset: real) {
                    if (channels.contentY !== offset)
                        channels.contentY = offset
                }
            }
            Component.onCompleted: {
                channels.controller.attached = true
                channels.controller.offset = channels.contentY
            }
            Component.onDestruction: channels.controller.attached = false
            // Qt 6.4's qmllint does not see this file's ids from inside a delegate.
            // qmllint disable unqualified
            delegate: GuideChannelCell {
                guide: grid.guide
                owner: keys
                width: channels.width
            }
            // qmllint enable unqualified
        }
    }

    // ---------------------------------------------------------------- the programme area
    Flickable {
        id: area
        objectName: "guideProgrammeArea"
        anchors { left: channelColumn.right; right: parent.right; top: parent.top; bottom: parent.bottom }
        clip: true
        contentWidth: grid.guide.gridWidth
        contentHeight: area.height
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        function clampedX(x: real): real {
            return Math.max(0, Math.min(x, area.contentWidth - area.width))
        }
        onContentXChanged: grid.guide.horizontalOffset = area.contentX
        Component.onCompleted: area.contentX = area.clampedX(grid.guide.horizontalOffset)
        Connections {
            target: grid.guide
            function onHorizontalOffsetChanged() {
                const x = area.clampedX(grid.guide.horizontalOffset)
                if (Math.abs(area.contentX - x) >= 0.5)
                    area.contentX = x
            }
        }

        Row { // the time header: 16 half hours
            objectName: "guideTimeHeader"
            height: 48
            // Qt 6.4's qmllint does not see this file's ids from inside a delegate.
            // qmllint disable unqualified
            Repeater {
                model: grid.guide.headerLabels
                Rectangle {
                    id: half
                    required property string modelData
                    width: 30 * grid.guide.pixelsPerMinute
                    height: 48
                    color: Theme.chrome
                    Rectangle { width: 1; height: parent.height; color: Theme.tint(Theme.white, 0.08) }
                    Text {
                        textFormat: Text.PlainText
                        x: 8
                        anchors.verticalCenter: parent.verticalCenter
                        text: half.modelData
                        color: Theme.textSecondary
                        font.family: Theme.bodyFamily
                        renderType: Text.NativeRendering
                        font.pixelSize: 13
                        font.bold: true
                    }
                }
            }
            // qmllint enable unqualified
        }

        ListView {
            id: programmes
            objectName: "guideProgrammeRows"
            y: 48
            width: grid.guide.gridWidth
            height: area.height - 48
            clip: true
            model: grid.rows
            keyNavigationEnabled: false
            boundsBehavior: Flickable.StopAtBounds
            readonly property ScrollController controller: grid.guide.epgGridScrollController
            onContentYChanged: programmes.controller.offset = programmes.contentY
            Connections {
                target: programmes.controller
                function onJumpRequested(offset: real) {
                    if (programmes.contentY !== offset)
                        programmes.contentY = offset
                }
            }
            Component.onCompleted: {
                programmes.controller.attached = true
                programmes.controller.offset = programmes.contentY
            }
            Component.onDestruction: programmes.controller.attached = false
            // qmllint disable unqualified
            delegate: GuideProgrammeRow {
                guide: grid.guide
                owner: keys
                width: programmes.width
            }
            // qmllint enable unqualified
        }

        Rectangle { // the now line, over every row
            objectName: "guideNowLine"
            x: grid.guide.nowLineX
            y: 48
            width: 2
            height: programmes.height
            color: Theme.redAccent
        }
    }
}
