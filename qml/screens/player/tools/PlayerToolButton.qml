import QtQuick
import QtQuick.Controls
import Viremo.Core

// The one button of the player's tool rows: an icon in a small rounded box, a badge text
// after it when given, a tooltip on hover or long press. A focus stop that never takes focus
// by itself; Select, Enter or Numpad Enter and a tap run it. Its look follows focus and the
// active state over 150 ms.
FocusTile {
    id: button

    required property string icon
    required property string tooltip
    property color activeColor: Theme.accent
    property string badgeText: ""
    property bool isActive: false

    readonly property bool tooltipShown: hover.hovered || button.longPressShown
    property bool longPressShown: false

    autofocus: false
    drawFocusLook: false
    width: box.width
    height: 40

    readonly property color contentColor: button.focused ? Theme.white
                                          : button.isActive ? button.activeColor : Theme.tint(Theme.white, 0.6)
    readonly property color badgeColor: button.focused ? Theme.white : button.activeColor

    // The soft glow of the focused look.
    Rectangle {
        anchors.fill: box
        anchors.margins: -3
        radius: box.radius + 3
        color: Theme.transparent
        border.width: 3
        border.color: Theme.tint(button.activeColor, 0.3)
        opacity: button.focused ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 150 } }
    }
    Rectangle {
        id: box
        objectName: "toolButtonBox"
        height: parent.height
        width: content.implicitWidth + 20
        radius: 10
        color: button.focused ? Theme.tint(button.activeColor, 0.18)
                              : button.isActive ? Theme.tint(button.activeColor, 0.08) : Theme.tint(Theme.white, 0.02)
        border.width: button.focused ? 2 : 1
        border.color: button.focused ? button.activeColor
                                     : button.isActive ? Theme.tint(button.activeColor, 0.5) : Theme.tint(Theme.white, 0.1)
        Behavior on color { ColorAnimation { duration: 150 } }
        Behavior on border.color { ColorAnimation { duration: 150 } }

        Row {
            id: content
            anchors.centerIn: parent
            spacing: 6
            ToolIcon {
                objectName: "toolIcon"
                anchors.verticalCenter: parent.verticalCenter
                kind: button.icon
                color: button.contentColor
                Behavior on color { ColorAnimation { duration: 150 } }
            }
            Text {
                textFormat: Text.PlainText
                objectName: "toolBadge"
                anchors.verticalCenter: parent.verticalCenter
                visible: button.badgeText.length > 0
                text: button.badgeText
                color: button.badgeColor
                font.bold: true
                font.pixelSize: 13
            }
        }
    }

    HoverHandler { id: hover }
    TapHandler {
        onTapped: button.activated()
        onLongPressed: { button.longPressShown = true; hideTooltip.restart() }
    }
    Timer { id: hideTooltip; interval: 3000; onTriggered: button.longPressShown = false }

    ToolTip.visible: button.tooltipShown && button.tooltip.length > 0
    ToolTip.text: button.tooltip
    ToolTip.delay: 400
}
