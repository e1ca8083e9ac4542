import QtQuick
import Viremo
import Viremo.Core

// The category column of the player screen: flat, or grouped by language with one
// expandable header per group. Rows and counts come from the screen state's model.
FocusScope {
    id: sidebar
    objectName: "categorySidebar"

    required property IptvPlayerScreenState screenState
    // Inside the side drawer: a tap on a category closes it.
    property bool isInDrawer: false
    // A tap chose a category while in the drawer.
    signal drawerCloseRequested()

    readonly property bool fullWidth: sidebar.screenState.isSidebarFullWidth
    implicitWidth: sidebar.fullWidth ? (sidebar.parent ? sidebar.parent.width : 0) : sidebar.screenState.categorySidebarWidth

    Connections {
        target: sidebar.screenState
        function onCloseDrawerRequested() {
            if (sidebar.isInDrawer)
                sidebar.drawerCloseRequested()
        }
    }

    Rectangle { anchors.fill: parent; color: Theme.sidebar }
    Rectangle { anchors.right: parent.right; width: 1; height: parent.height; color: Theme.tint(Theme.white, 0.08) }

    Row {
        id: header
        x: 16; y: 16
        height: 32
        spacing: 8
        FocusTile {
            id: backArrow
            objectName: "categoryBackArrow"
            visible: sidebar.fullWidth
            width: 32; height: 32
            radius: 16
            // In the drawer it closes the drawer; otherwise it leaves the screen without asking.
            onActivated: {
                if (sidebar.isInDrawer)
                    sidebar.drawerCloseRequested()
                else
                    sidebar.screenState.liveList._categorySidebarBack()
            }
            Icon { anchors.centerIn: parent; name: Icons.back; size: 20 }
            TapHandler { onTapped: backArrow.activated() }
        }
        Text {
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            text: "CATEGORÍAS"
            color: Theme.textSecondary
            font.family: Theme.displayFamily
            font.pixelSize: 13
            font.bold: true
            font.letterSpacing: 1.2
        }
    }

    Text {
        textFormat: Text.PlainText
        objectName: "noCategories"
        anchors.centerIn: parent
        visible: list.count === 0
        text: "Sin categorías"
        color: Theme.textSecondary
        font: Theme.bodyMedium
    }

    ListView {
        id: list
        objectName: "categoryList"
        anchors { top: header.bottom; topMargin: 12; left: parent.left; right: parent.right; bottom: parent.bottom }
        clip: true
        spacing: 4
        keyNavigationEnabled: false // arrows travel by geometry across the whole screen
        boundsBehavior: Flickable.StopAtBounds
        model: sidebar.screenState.liveList.categoryModel
        // Qt 6.4's qmllint does not see this file's ids from inside an inline component or a delegate
        // (as if it could be built in another scope); here it is only built by this file's views.
        // qmllint disable unqualified
        delegate: FocusTile {
            id: row
            required property string kind
            required property string name
            required property string cleanName
            required property string flag
            required property int count
            required property bool expanded
            required property bool indented
            // The row's "selected" role would clash with FocusTile's own property: read it through the model.
            required property var model
            readonly property bool isGroup: kind === "group"

            objectName: (row.isGroup ? "group_" : "category_") + row.name
            x: 8 + (row.indented ? 16 : 0)
            width: ListView.view.width - 16 - (row.indented ? 16 : 0)
            height: row.isGroup ? 48 : Math.max(44, label.implicitHeight + 20)
            // The selected category is amber (FocusTile's selected look) unless focused.
            selected: !row.isGroup && row.model.selected

            keyHandler: function(event) {
                if (FocusKeys.isActivationKey(event.key)) {
                    if (row.isGroup)
                        sidebar.screenState.liveList.toggleLanguageGroup(row.name)
                    else // a phone's videoclub list stands alone: a key moves on to the posters, as a tap does
                        sidebar.screenState.liveList.chooseCategory(row.name, !sidebar.isInDrawer && sidebar.screenState.isPhone)
                    return true
                }
                return false
            }
            TapHandler {
                onTapped: {
                    row.forceActiveFocus()
                    if (row.isGroup)
                        sidebar.screenState.liveList.toggleLanguageGroup(row.name)
                    else
                        sidebar.screenState.liveList.chooseCategory(row.name, true)
                }
            }

            Row {
                id: rowContent
                anchors { left: parent.left; leftMargin: row.isGroup ? 10 : 12; right: parent.right; rightMargin: row.isGroup ? 8 : 12; verticalCenter: parent.verticalCenter }
                spacing: row.isGroup ? 6 : 8
                Text {
                    id: flagText
                    textFormat: Text.PlainText
                    visible: row.isGroup
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.flag
                    font.family: Theme.emojiFamily
                    font.pixelSize: 16
                }
                // A group's name fits the narrow (210 px) sidebar: smaller letters, and a
                // second line for two-word names ("ESTADOS UNIDOS", "R. DOMINICANA").
                Text {
                    id: label
                    textFormat: Text.PlainText
                    objectName: "rowLabel"
                    anchors.verticalCenter: parent.verticalCenter
                    width: row.isGroup ? rowContent.width - flagText.width - badge.width - arrow.width - 3 * rowContent.spacing
                                       : rowContent.width - badge.width - rowContent.spacing
                    text: row.cleanName
                    color: row.focused || row.selected ? Theme.white : Theme.tint(Theme.white, 0.78)
                    font.family: Theme.bodyFamily
                    font.pixelSize: row.isGroup ? 12 : 14
                    font.bold: row.focused || row.selected || row.isGroup
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    height: row.isGroup ? 36 : implicitHeight
                    verticalAlignment: Text.AlignVCenter
                    fontSizeMode: row.isGroup ? Text.Fit : Text.FixedSize
                    minimumPixelSize: 9
                    elide: Text.ElideRight
                }
                Rectangle {
                    id: badge
                    anchors.verticalCenter: parent.verticalCenter
                    width: countText.implicitWidth + 12; height: 20; radius: 10
                    color: row.focused ? Theme.focusTint : row.selected ? Theme.selectedTint : Theme.tint(Theme.white, 0.10)
                    Text {
                        id: countText
                        textFormat: Text.PlainText
                        anchors.centerIn: parent
                        text: row.count
                        color: row.focused || row.selected ? Theme.black : Theme.textSecondary
                        font.pixelSize: 11
                        font.bold: true
                    }
                }
                Text {
                    id: arrow
                    textFormat: Text.PlainText
                    visible: row.isGroup
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.expanded ? Icons.expandLess : Icons.expandMore
                    font.family: Icons.family
                    color: Theme.textSecondary
                    font.pixelSize: 16
                }
            }
        }
        // qmllint enable unqualified
        // Rows of a group open and close with a short size animation.
        add: Transition { NumberAnimation { property: "opacity"; from: 0.01; to: 1; duration: 250 } }
    }
}
