import QtQuick
import QtQuick.Controls
import Viremo
import Viremo.Core

// The heading, the search field and the poster grid (or the empty text). Tiles are at most
// 150 wide with 16 between columns and 20 between rows, ratio 0.65; built as they scroll in.
Item {
    id: area
    required property var screenState
    readonly property var vod: screenState.videoclub
    readonly property var model: vod.isSeriesMode ? vod.seriesGrid : vod.filmGrid

    Text { id: heading; x: 16; y: 12; text: area.vod.heading; color: Theme.white; font.pixelSize: 20; font.bold: true }
    TextField {
        objectName: "vodSearchField"
        anchors.right: parent.right; anchors.rightMargin: 16; y: 8
        width: 250; height: 38
        placeholderText: area.vod.searchHint
        text: area.screenState.liveList.searchQuery
        onTextEdited: area.screenState.liveList.setSearchText(text)
    }
    Text {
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
        anchors.topMargin: 62; anchors.leftMargin: 16; anchors.rightMargin: 16; anchors.bottomMargin: 8
        clip: true
        readonly property int columns: Math.max(1, Math.ceil(width / 166))
        readonly property real tileWidth: Math.min(150, (width - (columns - 1) * 16) / columns)
        cellWidth: width / columns
        cellHeight: tileWidth / 0.65 + 20
        model: area.model
        keyNavigationEnabled: true
        delegate: VodPosterCard {
            required property int index
            required property string name
            required property string logoUrl
            required property bool isSelected
            width: grid.tileWidth
            height: grid.tileWidth / 0.65
            selected: isSelected
            focus: GridView.isCurrentItem
            onActivated: area.vod.isSeriesMode ? area.vod.chooseSeriesTile(index) : area.vod.chooseFilmTile(index)
        }
    }
}
