import QtQuick
import QtQuick.Controls
import Viremo
import Viremo.Core

// The guide of the mode "EPG": a search field above the grid, or above the phone list on a
// phone held upright. Without any live channel only a notice shows.
FocusScope {
    id: workspace
    objectName: "guideWorkspace"

    required property IptvPlayerScreenState screenState
    // The desktop and the phone layouts each hold a workspace; only the one of the view's size
    // class builds the guide, answers focus requests and opens the programme dialog.
    property bool inPhoneLayout: false
    readonly property bool live: workspace.inPhoneLayout === workspace.screenState.isPhone
    readonly property GuideController guide: workspace.screenState.guide
    readonly property bool showsList: workspace.screenState.isPhone && !workspace.screenState.isLandscape
    // The grid (null while the phone list shows); tests and the benchmark read it.
    readonly property GuideGrid grid: gridLoader.item as GuideGrid

    Rectangle { anchors.fill: parent; color: Theme.background }

    Column {
        objectName: "guideNoChannels"
        visible: !workspace.guide.hasLiveChannels
        anchors.centerIn: parent
        spacing: 12
        Icon { anchors.horizontalCenter: parent.horizontalCenter; name: Icons.tv; color: Theme.textSecondary; size: 48 }
        Text { textFormat: Text.PlainText; text: "No hay canales de TV en vivo cargados."; color: Theme.textSecondary; font: Theme.bodyLarge }
    }

    TextField {
        id: search
        objectName: "guideSearchField"
        visible: workspace.guide.hasLiveChannels
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 12 }
        height: 42
        topPadding: 8
        bottomPadding: 8
        leftPadding: 44
        rightPadding: clear.visible ? 44 : 16
        placeholderText: "Buscar canal en la guía..."
        // The controller hands its search field's controller out untyped.
        text: workspace.screenState.liveList.searchController.text // qmllint disable type
        onTextEdited: workspace.screenState.liveList.setSearchText(search.text)
        onActiveFocusChanged: workspace.guide.searchFieldHasFocus = search.activeFocus
        Text {
            textFormat: Text.PlainText
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            text: Icons.search
            color: Theme.textSecondary
            font.family: Icons.family
            font.pixelSize: 18
        }
        Rectangle {
            id: clear
            objectName: "guideSearchClear"
            visible: workspace.screenState.liveList.searchQuery.length > 0
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            width: 28; height: 28; radius: 14
            color: Theme.tint(Theme.white, 0.08)
            Icon { anchors.centerIn: parent; name: Icons.close; color: Theme.white; size: 15 }
            TapHandler { onTapped: workspace.screenState.liveList.setSearchText("") }
        }
        Keys.onPressed: (event) => {
            switch (event.key) {
            case Qt.Key_Escape: case Qt.Key_Down:
                event.accepted = workspace.screenState._searchFieldKey(event.key, false)
                return
            case Qt.Key_Return: case Qt.Key_Enter: case Qt.Key_Select:
                // Submitting leaves the field for the guide's first cell; the key is spent here
                // (it would otherwise go on to press that cell).
                event.accepted = workspace.screenState._searchFieldKey(Qt.Key_Down, false)
                return
            default: // Up, and Left or Right at the ends of the text: the filter fields' keys
                event.accepted = ArrowFocus.filterFieldKey(search, event.key)
            }
        }
        Component.onDestruction: workspace.guide.searchFieldHasFocus = false
    }

    Connections {
        // The screen clears the controller (Escape, Back, the clear button): the field follows.
        target: workspace.screenState.liveList.searchController
        function onTextChanged(text) { if (search.text !== text) search.text = text }
    }

    // Qt 6.4's qmllint does not see this file's ids from inside an inline component.
    // qmllint disable unqualified
    Loader {
        id: gridLoader
        objectName: "guideGridSlot"
        active: workspace.live && workspace.guide.hasLiveChannels && !workspace.showsList
        anchors { left: parent.left; right: parent.right; top: search.bottom; topMargin: 12; bottom: parent.bottom }
        sourceComponent: GuideGrid { guide: workspace.guide }
    }
    Loader {
        id: listLoader
        objectName: "guideListSlot"
        active: workspace.live && workspace.guide.hasLiveChannels && workspace.showsList
        anchors { left: parent.left; right: parent.right; top: search.bottom; topMargin: 12; bottom: parent.bottom }
        sourceComponent: GuidePhoneList { guide: workspace.guide }
    }
    // qmllint enable unqualified

    // Focus asked for by the state: the search field here, the cells in the grid.
    Connections {
        target: workspace.screenState
        enabled: workspace.live
        function onFocusRequested(target: int, index: int, column: int) {
            if (target === PlayerFocus.GuideSearchField || target === PlayerFocus.SearchField) {
                if (search.visible)
                    search.forceActiveFocus()
                return
            }
            const list = listLoader.item as GuidePhoneList
            if (list && target === PlayerFocus.GuideFirstCell) {
                list.focusFirstCard()
                return
            }
            const grid = gridLoader.item as GuideGrid
            if (grid && (target === PlayerFocus.GuideFirstCell || target === PlayerFocus.GuideChannelCell
                         || target === PlayerFocus.GuideProgramCell))
                grid.focusTarget(target, index, column)
        }
    }

    // qmllint disable unqualified
    Loader {
        active: workspace.live
        sourceComponent: ProgrammeDialog { guide: workspace.guide }
    }
    // qmllint enable unqualified
}
