import QtQuick
import QtQuick.Controls
import Viremo
import Viremo.Core

// The heading, the search field and the poster grid (or the empty text). Tiles are at most
// 150 wide with 16 between columns and 20 between rows, ratio 0.65; built as they scroll in.
// On a phone, and wherever the grid is too narrow for the heading beside the 250 px field, the
// search field sits under the heading across the grid's width.
Item {
    id: area
    objectName: "vodGridArea"
    required property IptvPlayerScreenState screenState
    property bool phone: false
    readonly property VideoclubController vod: screenState.videoclub
    // Beside the field the heading keeps at least 100 px.
    readonly property bool stacked: area.phone || area.width < 16 + 100 + 16 + 250 + 16

    Text {
        id: heading
        objectName: "vodHeading"
        textFormat: Text.PlainText
        x: 16; y: 12
        width: area.stacked ? parent.width - 32 : parent.width - 298
        text: area.vod.heading
        elide: Text.ElideRight
        color: Theme.white; font.pixelSize: 20; font.bold: true
    }
    // Search mode opened from the rail: the field takes the keys.
    Connections {
        target: area.screenState
        function onFocusRequested(target: int, index: int, column: int) {
            if (target === PlayerFocus.SearchField && search.visible)
                search.forceActiveFocus()
        }
    }
    TextField {
        id: search
        objectName: "vodSearchField"
        x: area.stacked ? 16 : parent.width - width - 16
        y: area.stacked ? heading.y + heading.height + 8 : 8
        width: area.stacked ? parent.width - 32 : 250
        height: 38
        placeholderText: area.vod.searchHint
        text: area.screenState.liveList.searchQuery
        onTextEdited: area.screenState.liveList.setSearchText(text)
        // The desktop field answers keys as the channel filter does; the phone's has none of its own.
        Keys.onPressed: (event) => { event.accepted = !area.phone && ArrowFocus.filterFieldKey(search, event.key) }
    }
    BusyIndicator { // a long list's first series grouping
        objectName: "vodGroupingSpinner"
        anchors.centerIn: parent
        running: area.vod.isGroupingSeries
        visible: running
    }
    Text {
        textFormat: Text.PlainText
        objectName: "vodEmptyText"
        visible: area.vod.isContentEmpty
        anchors.centerIn: parent
        text: area.vod.emptyText
        color: Theme.tint(Theme.white, 0.6)
    }
    GridView {
        id: grid
        objectName: "vodPosterGrid"
        visible: !area.vod.isContentEmpty
        anchors.fill: parent
        anchors.topMargin: search.y + search.height + 16 - grid.edge
        anchors.leftMargin: 16 - grid.edge; anchors.rightMargin: 16 - grid.edge
        // The clip lies `edge` outside the tiles, so a highlighted tile (105 % of a tile up to
        // 231 px high, and its 4 px glow: 10 px beyond the tile) and its caption are drawn whole
        // at the grid's edges; scrolling to a tile keeps this margin beside it.
        readonly property int edge: 12
        topMargin: edge; leftMargin: edge; rightMargin: edge; bottomMargin: edge
        clip: true
        readonly property real innerWidth: width - leftMargin - rightMargin
        readonly property int columns: Math.max(1, Math.ceil(innerWidth / 166))
        readonly property real tileWidth: Math.min(150, (innerWidth - (columns - 1) * 16) / columns)
        cellWidth: innerWidth / columns
        cellHeight: tileWidth / 0.65 + 20
        model: area.vod.isSeriesMode ? area.vod.seriesGrid : area.vod.filmGrid
        keyNavigationEnabled: false // arrows travel by geometry across the whole screen
        // Qt 6.4's qmllint does not see this file's ids from inside a delegate.
        // qmllint disable unqualified
        delegate: VodPosterCard {
            required property int index
            required name
            required logoUrl
            required property bool isSelected
            objectName: "posterCard_" + index
            focusKey: "poster:" + name
            width: grid.tileWidth
            height: grid.tileWidth / 0.65
            selected: isSelected
            onActivated: area.vod.isSeriesMode ? area.vod.chooseSeriesTile(index) : area.vod.chooseFilmTile(index)
        }
        // qmllint enable unqualified
    }
}
