import QtQuick
import Viremo
import Viremo.Core

// Multi-view: a header bar (title, layout switch, close) over two slots side by side or a
// 2x2 grid, each filled slot playing its own channel. The slots are the controller's rows:
// a slot's view, and its player, live as long as its row.
FocusScope {
    id: grid
    objectName: "multiViewGrid"

    required property IptvPlayerScreenState screenState
    readonly property MultiViewController mv: grid.screenState.multiView

    Rectangle { anchors.fill: parent; color: Theme.black }

    // ---------------------------------------------------------------- header bar
    Rectangle {
        id: header
        width: parent.width
        height: 56
        color: Theme.chrome
        Text {
            textFormat: Text.PlainText
            objectName: "multiViewTitle"
            anchors { left: parent.left; leftMargin: 20; verticalCenter: parent.verticalCenter }
            text: grid.mv.headerTitle
            color: Theme.white
            font: Theme.titleLarge
        }
        Row {
            anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
            spacing: 10
            FocusTile {
                id: switchButton
                objectName: "multiViewSwitchButton"
                width: switchRow.implicitWidth + 28
                height: 40
                onActivated: grid.mv.switchScreenCount()
                MouseArea { anchors.fill: parent; onClicked: grid.mv.switchScreenCount() }
                Row {
                    id: switchRow
                    anchors.centerIn: parent
                    spacing: 8
                    Icon { name: Icons.multiView; color: switchButton.focused ? Theme.white : Theme.accent; size: 20 }
                    Text {
                        textFormat: Text.PlainText
                        objectName: "multiViewSwitchLabel"
                        text: grid.mv.switchLabel
                        color: Theme.white
                        font: Theme.bodyMedium
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
            }
            FocusTile {
                id: closeButton
                objectName: "multiViewCloseButton"
                width: 40
                height: 40
                radius: 20
                onActivated: grid.mv.closeGrid()
                MouseArea { anchors.fill: parent; onClicked: grid.mv.closeGrid() }
                Text {
                    textFormat: Text.PlainText
                    anchors.centerIn: parent
                    text: Icons.close
                    color: closeButton.focused ? Theme.accent : Theme.white
                    font.pixelSize: 20
                    font.family: Icons.family
                }
            }
        }
    }

    // ---------------------------------------------------------------- the slots
    Grid {
        id: slotGrid
        objectName: "multiViewSlots"
        anchors { top: header.bottom; left: parent.left; right: parent.right; bottom: parent.bottom }
        columns: 2
        readonly property real slotWidth: width / 2
        readonly property real slotHeight: grid.mv.screenCount > 2 ? height / 2 : height

        Repeater {
            id: slotRepeater
            model: grid.mv.slots
            // Qt 6.4's qmllint does not see this file's ids from inside a delegate (as if it
            // could be built in another scope); here it is only built by this file's views.
            // qmllint disable unqualified
            delegate: MultiViewSlot {
                controller: grid.mv
                width: slotGrid.slotWidth
                height: slotGrid.slotHeight
            }
            // qmllint enable unqualified
        }
    }

    SlotOptionsDialog { controller: grid.mv }
    ChannelChooserDialog { id: chooser; controller: grid.mv }

    // ---------------------------------------------------------------- focus asked for by the state
    Connections {
        target: grid.screenState
        function onFocusRequested(target: int, index: int, column: int) {
            switch (target) {
            case PlayerFocus.MultiViewSlot:
                (slotRepeater.itemAt(index) as MultiViewSlot)?.forceActiveFocus()
                break
            case PlayerFocus.MultiViewChooserField:
                chooser.focusField()
                break
            case PlayerFocus.MultiViewChooserFirstRow:
                chooser.focusFirstRow()
                break
            default:
                break
            }
        }
    }
}
