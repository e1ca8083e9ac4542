import QtQuick
import QtQuick.Controls
import Viremo
import Viremo.Core

// The channel column of the live workspace: optional filter field, then one row per
// shown item (the screen state's model, an index view over the loaded list).
FocusScope {
    id: column
    objectName: "channelList"

    required property IptvPlayerScreenState screenState

    implicitWidth: column.screenState.channelListWidth
    // A new category or mode builds the list anew and fades it in.
    readonly property string listKey: column.screenState.liveList.selectedCategory + "_" + column.screenState.liveList.currentMode
    // The first row asks for focus as when the list is first built.
    function focusFirstRow() {
        (list.itemAtIndex(0) as FocusTile)?.claimAutofocus()
    }
    function focusRow(index: int) {
        list.positionViewAtIndex(index, ListView.Contain)
        list.forceLayout()
        ArrowFocus.focusChosen(list.itemAtIndex(index))
    }
    onListKeyChanged: {
        list.positionViewAtBeginning()
        fadeIn.restart()
    }

    Rectangle { anchors.fill: parent; color: Theme.channelList }
    Rectangle { anchors.right: parent.right; width: 1; height: parent.height; color: Theme.tint(Theme.white, 0.08); z: 2 }

    TextField {
        id: filter
        objectName: "channelFilter"
        visible: column.screenState.liveList.isSearchVisible
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: visible ? 10 : 0 }
        height: visible ? implicitHeight : 0
        placeholderText: "Filtrar por nombre..."
        leftPadding: 44
        // The controller hands its search field's controller out untyped.
        text: column.screenState.liveList.searchController.text // qmllint disable type
        onTextEdited: column.screenState.liveList.setSearchText(text)
        Text { textFormat: Text.PlainText; x: 16; anchors.verticalCenter: parent.verticalCenter; text: Icons.search; color: Theme.textSecondary; font.family: Icons.family; font.pixelSize: 18 }
        // Slides in when search mode opens.
        transform: Translate { id: slide; y: 0 }
        onVisibleChanged: if (visible) slideIn.restart()
        NumberAnimation { id: slideIn; target: slide; property: "y"; from: -20; to: 0; duration: 200 }

        Keys.onPressed: (event) => { event.accepted = ArrowFocus.filterFieldKey(filter, event.key) }
    }
    Connections {
        // Search mode opened from the rail: the filter takes the keys.
        target: column.screenState
        function onFocusRequested(target: int, index: int, cell: int) {
            if (target === PlayerFocus.SearchField && filter.visible)
                filter.forceActiveFocus()
            else if (target === PlayerFocus.PlayingChannelRow && list.visible)
                column.focusRow(index)
        }
    }
    Connections {
        // The screen clears the controller (Escape, Back): the field follows.
        target: column.screenState.liveList.searchController
        function onTextChanged(text) { if (filter.text !== text) filter.text = text }
    }

    Text {
        textFormat: Text.PlainText
        objectName: "noChannels"
        anchors.centerIn: parent
        visible: list.count === 0
        text: "Sin canales"
        color: Theme.textSecondary
        font: Theme.bodyMedium
    }

    ListView {
        id: list
        objectName: "channelListView"
        anchors { top: filter.bottom; topMargin: 8; left: parent.left; right: parent.right; bottom: parent.bottom }
        clip: true
        spacing: 4
        keyNavigationEnabled: false // arrows travel by geometry across the whole screen
        boundsBehavior: Flickable.StopAtBounds
        reuseItems: true
        model: column.screenState.liveList.shownItems
        // Never fully transparent, so that arrows reach the rows while they fade in.
        NumberAnimation { id: fadeIn; target: list; property: "opacity"; from: 0.01; to: 1; duration: 250 }

        // Qt 6.4's qmllint does not see this file's ids from inside an inline component or a delegate
        // (as if it could be built in another scope); here it is only built by this file's views.
        // qmllint disable unqualified
        delegate: FocusTile {
            id: row
            required property int index
            required property string name
            required property string logoUrl
            required property string streamUrl
            required property bool isPlaying
            required property int number
            readonly property int rowIndex: index
            objectName: "channelRow_" + row.index
            x: 8
            width: ListView.view.width - 16
            height: 64
            autofocus: row.index === 0
            selected: row.isPlaying
            scale: row.focused ? 1.03 : 1.0
            Behavior on scale { NumberAnimation { duration: 120 } }

            focusKey: row.streamUrl
            // A row put back in the reuse pool stays in the scene, hidden at its old place,
            // until the list reuses it: meanwhile it takes no focus and no key (focus it held
            // comes back to the row of the same address, or the first row).
            ListView.onPooled: row.enabled = false
            ListView.onReused: row.enabled = true

            onActivated: column.screenState.liveList.activateShownRow(rowIndex)
            keyHandler: function(event) {
                if (event.key === Qt.Key_Right)
                    return column.screenState.liveList.focusPlayerControls()
                if (FocusKeys.isActivationKey(event.key)) {
                    row.activated()
                    return true
                }
                return false
            }
            TapHandler {
                onTapped: {
                    row.forceActiveFocus()
                    column.screenState.liveList.activateShownRow(row.rowIndex)
                }
            }

            Rectangle {
                id: logoBox
                x: 10; width: 44; height: 44; radius: 8
                anchors.verticalCenter: parent.verticalCenter
                color: Theme.tint(Theme.white, 0.06)
                Image {
                    id: logo
                    anchors.fill: parent
                    anchors.margins: 4
                    source: row.logoUrl
                    fillMode: Image.PreserveAspectFit
                    asynchronous: true
                    cache: true
                    sourceSize.width: 88
                    sourceSize.height: 88
                }
                Text {
                    textFormat: Text.PlainText
                    anchors.centerIn: parent
                    visible: row.logoUrl === "" || logo.status === Image.Error
                    text: Icons.liveTv
                    color: Theme.textSecondary
                    font.family: Icons.family
                    font.pixelSize: 22
                }
            }
            Column {
                anchors { left: logoBox.right; leftMargin: 10; right: numberBadge.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
                spacing: 2
                Text {
                    textFormat: Text.PlainText
                    width: parent.width
                    text: row.name
                    color: row.focused || row.selected ? Theme.white : Theme.tint(Theme.white, 0.82)
                    font.family: Theme.bodyFamily
                    font.pixelSize: 14
                    font.bold: row.focused || row.selected
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
                Row {
                    visible: row.isPlaying
                    spacing: 6
                    Rectangle { width: 8; height: 8; radius: 4; color: Theme.playing; anchors.verticalCenter: parent.verticalCenter }
                    Text { textFormat: Text.PlainText; text: "REPRODUCIENDO"; color: Theme.playing; font.pixelSize: 10; font.bold: true }
                }
            }
            Rectangle {
                id: numberBadge
                anchors { right: parent.right; rightMargin: 10; verticalCenter: parent.verticalCenter }
                width: numberText.implicitWidth + 10; height: 18; radius: 9
                color: row.focused ? Theme.focusTint : row.selected ? Theme.selectedTint : Theme.tint(Theme.white, 0.08)
                Text {
                    id: numberText
                    textFormat: Text.PlainText
                    anchors.centerIn: parent
                    text: row.number
                    color: row.focused || row.selected ? Theme.black : Theme.textSecondary
                    font.pixelSize: 10
                    font.bold: true
                }
            }
        }
        // qmllint enable unqualified
    }
}
