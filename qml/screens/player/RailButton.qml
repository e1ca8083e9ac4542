import QtQuick
import QtQuick.Controls
import Viremo.Core

// One button of the icon rail: icon (or a custom view) above a one-line label.
// Focused: orange outline and tint; active: amber icon and bold label; otherwise dim.
FocusTile {
    id: button
    property string icon
    property string label
    property string tooltip: label
    property bool isActive: false
    property Component customIcon: null
    // When set, colours icon and label whatever the state.
    property color color: Theme.transparent
    readonly property bool hasColor: button.color.a > 0
    // Runs on a tap and on Select, Enter or Numpad Enter.
    signal action()
    // ArrowRight on this button; answer true when focus moved somewhere.
    property var arrowRightHandler: null

    width: 80
    height: 64
    radius: 12
    baseColor: Theme.transparent
    selected: false
    onActivated: button.action()
    keyHandler: function (event) {
        if (event.key === Qt.Key_Right && button.arrowRightHandler)
            return button.arrowRightHandler() === true
        return button.defaultKeyHandler(event)
    }

    readonly property color contentColor: button.hasColor ? button.color : (button.isActive ? Theme.gold : (button.focused ? Theme.white : Theme.tint(Theme.white, 0.55)))

    Column {
        anchors.centerIn: parent
        spacing: 4
        Loader {
            anchors.horizontalCenter: parent.horizontalCenter
            sourceComponent: button.customIcon ? button.customIcon : glyph
        }
        Text {
            textFormat: Text.PlainText
            objectName: "railLabel"
            width: button.width - 8
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            maximumLineCount: 1
            text: button.label
            color: button.contentColor
            font.pixelSize: 10
            font.bold: button.isActive
        }
    }
    // Qt 6.4's qmllint does not see this file's ids from inside an inline component.
    Component {
        id: glyph
        Icon { name: button.icon; color: button.contentColor; size: 24 } // qmllint disable unqualified
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        onClicked: button.action()
    }
    ToolTip.visible: mouse.containsMouse && button.tooltip.length > 0
    ToolTip.text: button.tooltip
    ToolTip.delay: 600
}
