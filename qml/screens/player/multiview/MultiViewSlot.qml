import QtQuick
import Viremo
import Viremo.Core

// One multi-view slot: its player with the channel's name and the sound and options badges,
// or an invitation to add a channel. Tap or activation: see MultiViewController.activateSlot.
FocusTile {
    id: slot
    objectName: "multiViewSlot_" + slot.slotIndex

    required property MultiViewController controller
    required property int slotIndex
    required property bool isFilled
    required property string channelName
    required property string playerUrl
    required property string playerKey
    required property bool isActive

    drawFocusLook: false
    radius: 0
    onActivated: slot.controller.activateSlot(slot.slotIndex)
    MouseArea {
        anchors.fill: parent
        onClicked: {
            slot.forceActiveFocus()
            slot.controller.activateSlot(slot.slotIndex)
        }
    }

    // The player, made once for the slot's address; it never takes focus and has no callbacks.
    // Qt 6.4's qmllint does not see this file's ids from inside an inline component; it is
    // only built here.
    // qmllint disable unqualified
    Loader {
        id: playerLoader
        anchors.fill: parent
        anchors.margins: 3
        active: slot.isFilled && slot.playerUrl.length > 0
        sourceComponent: IptvVideoPlayer {
            objectName: "multiViewPlayer_" + slot.slotIndex
            property string playerKey: slot.playerKey
            streamUrl: slot.playerUrl
            muted: !slot.isActive
            startPositionSeconds: 0
            enabled: false
        }
    }
    // qmllint enable unqualified

    // Empty slot.
    Column {
        visible: !slot.isFilled
        anchors.centerIn: parent
        spacing: 10
        Icon {
            objectName: "multiViewAddIcon_" + slot.slotIndex
            anchors.horizontalCenter: parent.horizontalCenter
            name: Icons.add
            size: 48
            color: Theme.tint(Theme.white, slot.focused ? 0.95 : 0.45)
        }
        Text {
            textFormat: Text.PlainText
            objectName: "multiViewAddLabel_" + slot.slotIndex
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Añadir canal (Pantalla " + (slot.slotIndex + 1) + ")"
            color: Theme.tint(Theme.white, slot.focused ? 0.95 : 0.55)
            font: Theme.bodyMedium
        }
    }

    // Name chip, top left.
    Rectangle {
        visible: slot.isFilled
        x: 12; y: 12
        width: Math.min(nameText.implicitWidth + 20, slot.width - badges.width - 36)
        height: 28
        radius: 14
        color: Theme.tint(Theme.black, 0.6)
        Text {
            id: nameText
            textFormat: Text.PlainText
            objectName: "multiViewName_" + slot.slotIndex
            anchors { left: parent.left; right: parent.right; leftMargin: 10; rightMargin: 10; verticalCenter: parent.verticalCenter }
            text: slot.channelName
            color: Theme.white
            font.pixelSize: 13
            font.bold: true
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }

    // Sound and options badges, top right.
    Row {
        id: badges
        visible: slot.isFilled
        anchors { top: parent.top; right: parent.right; margins: 12 }
        spacing: 8
        Rectangle {
            objectName: "multiViewSpeaker_" + slot.slotIndex
            width: 32; height: 32; radius: 16
            color: slot.isActive ? Theme.accent : Theme.tint(Theme.black, 0.6)
            Text {
                textFormat: Text.PlainText
                anchors.centerIn: parent
                text: slot.isActive ? Icons.volumeUp : Icons.volumeOff
                color: Theme.white
                font.family: Icons.family
                font.pixelSize: 16
            }
            MouseArea { anchors.fill: parent; onClicked: slot.controller.makeSlotAudible(slot.slotIndex) }
        }
        Rectangle {
            objectName: "multiViewMore_" + slot.slotIndex
            width: 32; height: 32; radius: 16
            color: Theme.tint(Theme.black, 0.6)
            Icon { anchors.centerIn: parent; name: Icons.moreVert; color: Theme.white; size: 20 }
            MouseArea { anchors.fill: parent; onClicked: slot.controller._showSlotOptionsDialog(slot.slotIndex) }
        }
    }

    // Frame: focused, audible, or neither.
    Rectangle {
        anchors.fill: parent
        color: Theme.transparent
        border.width: slot.focused ? 3 : slot.isActive ? 2 : 1
        border.color: slot.focused ? Theme.accent : slot.isActive ? Theme.tint(Theme.accent, 0.5) : Theme.tint(Theme.white, 0.12)
    }
    // The focused slot's soft glow.
    Rectangle {
        visible: slot.focused
        anchors.fill: parent
        anchors.margins: -4
        color: Theme.transparent
        border.width: 4
        border.color: Theme.tint(Theme.accent, 0.25)
        z: -1
    }
}
