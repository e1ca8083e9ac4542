import QtQuick
import QtQuick.Controls
import Viremo.Core

// One list: accent stripe, icon, title, badge, description; edit and delete for private lists.
Item {
    id: root
    property var card: ({})
    property bool autofocus: false
    readonly property bool isSystem: card.isSystem === true
    readonly property color accent: isSystem ? Theme.gold : Theme.accent
    readonly property bool anyFocus: body.focused || editButton.activeFocus || deleteButton.activeFocus
    signal activated()
    signal editRequested()
    signal removeRequested()
    height: 120
    // The first card of its group asks for focus when it is built.
    // (Qt.callLater is a method; Qt 6.4's own type description lists it as a property.)
    Component.onCompleted: if (autofocus) Qt.callLater(() => body.forceActiveFocus()) // qmllint disable type

    Rectangle {
        anchors.fill: parent
        radius: 16
        color: Theme.panel
        border.width: root.anyFocus ? 2 : 1.5
        border.color: Theme.tint(root.accent, root.anyFocus ? 0.8 : 0.18)
        clip: true
        Rectangle { width: 6; height: parent.height; color: root.accent }
        Text {
            textFormat: Text.PlainText
            anchors.right: parent.right; anchors.rightMargin: -10; anchors.verticalCenter: parent.verticalCenter
            text: root.isSystem ? Icons.publicList : Icons.lock
            color: Theme.white; font.pixelSize: 96; opacity: 0.05; font.family: Icons.family
        }
    }

    FocusTile {
        id: body
        objectName: "cardBody"
        drawFocusLook: false
        anchors { left: parent.left; top: parent.top; bottom: parent.bottom; right: actions.left }
        onActivated: root.activated()
        MouseArea { anchors.fill: parent; onClicked: body.activated() }

        Rectangle {
            id: iconBox
            x: 22; anchors.verticalCenter: parent.verticalCenter
            width: 48; height: 48; radius: 12
            color: Theme.tint(root.accent, 0.14)
            Icon { anchors.centerIn: parent; name: root.isSystem ? Icons.liveTv : Icons.musicNote; size: 24; color: root.accent }
        }
        Column {
            anchors { left: iconBox.right; leftMargin: 14; right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
            spacing: 4
            Text { textFormat: Text.PlainText; objectName: "cardTitle"; width: parent.width; text: root.card.title || ""; color: Theme.white; font.family: Theme.bodyFamily; font.pixelSize: 18; font.bold: true; elide: Text.ElideRight }
            Rectangle {
                width: badge.implicitWidth + 12; height: badge.implicitHeight + 4; radius: 6
                color: Theme.tint(root.accent, 0.15)
                Text { id: badge; textFormat: Text.PlainText; objectName: "cardBadge"; anchors.centerIn: parent; text: root.card.badge || ""; color: root.accent; font.pixelSize: 10; font.bold: true }
            }
            Text { textFormat: Text.PlainText; width: parent.width; text: root.card.description || ""; color: Theme.textSecondary; font.pixelSize: 12; wrapMode: Text.Wrap; maximumLineCount: 2; elide: Text.ElideRight }
        }
    }

    Row {
        id: actions
        anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
        spacing: 6
        Icon { visible: root.isSystem; name: Icons.chevronRight; color: root.accent; size: 28; anchors.verticalCenter: parent.verticalCenter }
        RoundButton {
            id: editButton
            objectName: "editButton"
            visible: !root.isSystem
            text: Icons.edit
            font.family: Icons.family
            ToolTip.visible: hovered
            ToolTip.text: "Editar Lista"
            focusPolicy: Qt.StrongFocus
            activeFocusOnTab: true
            onClicked: root.editRequested()
        }
        RoundButton {
            id: deleteButton
            objectName: "deleteButton"
            visible: !root.isSystem
            text: Icons.deleteIcon
            font.family: Icons.family
            ToolTip.visible: hovered
            ToolTip.text: "Eliminar Lista"
            focusPolicy: Qt.StrongFocus
            activeFocusOnTab: true
            onClicked: root.removeRequested()
        }
    }
}
