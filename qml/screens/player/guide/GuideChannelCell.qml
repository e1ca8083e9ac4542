import QtQuick
import Viremo
import Viremo.Core

// A channel's cell in the guide's channel column: logo and name. Enter watches the channel;
// ArrowRight goes to the row's first programme, ArrowUp on the first row to the search field.
FocusTile {
    id: cell

    required property GuideController guide
    // Where the grid keeps its focus keys.
    required property GuideFocusKeys owner
    required property int index
    required property string name
    required property string logo
    readonly property string focusKey: "channel_col_" + cell.name + "_" + cell.index
    property string registeredKey: ""

    objectName: "guideChannel_" + cell.index
    height: 70
    drawFocusLook: false
    keyHandler: function(event) { return cell.guide._cellKey(GuideKinds.Channel, event.key, cell.index, 0) }

    onFocusKeyChanged: cell.register()
    Component.onCompleted: cell.register()
    Component.onDestruction: cell.owner.unregisterNode(true, cell.registeredKey, cell)
    onFocusedChanged: cell.owner.nodeFocusChanged(cell.focusKey, cell.focused)
    function register() {
        if (cell.registeredKey.length > 0)
            cell.owner.unregisterNode(true, cell.registeredKey, cell)
        cell.registeredKey = cell.focusKey
        cell.owner.registerNode(true, cell.focusKey, cell)
    }

    TapHandler { onTapped: cell.guide._cellTapped(GuideKinds.Channel, cell.index, 0) }

    Rectangle {
        anchors.fill: parent
        color: cell.focused ? Theme.tint(Theme.focusTint, 0.15) : Theme.channelList
        Rectangle { width: parent.width; height: 1; anchors.bottom: parent.bottom; color: Theme.guideCellBorder }
        Rectangle { visible: cell.focused; width: 2; height: parent.height; color: Theme.focusTint }
    }
    Rectangle {
        id: logoBox
        x: 12
        width: 32; height: 32; radius: 6
        anchors.verticalCenter: parent.verticalCenter
        color: Theme.tint(Theme.white, 0.06)
        Image {
            id: logoImage
            anchors.fill: parent
            anchors.margins: 2
            source: cell.logo
            fillMode: Image.PreserveAspectFit
            asynchronous: true
            sourceSize.width: 64
            sourceSize.height: 64
        }
        Text {
            textFormat: Text.PlainText
            anchors.centerIn: parent
            visible: cell.logo === "" || logoImage.status === Image.Error
            text: Icons.tv
            color: Theme.textSecondary
            font.family: Icons.family
            font.pixelSize: 18
        }
    }
    Text {
        textFormat: Text.PlainText
        anchors { left: logoBox.right; leftMargin: 10; right: parent.right; rightMargin: 10; verticalCenter: parent.verticalCenter }
        text: cell.name
        color: cell.focused ? Theme.gold : Theme.white
        font.family: Theme.bodyFamily
        renderType: Text.NativeRendering
        font.pixelSize: 13
        font.bold: true
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
    }
}
