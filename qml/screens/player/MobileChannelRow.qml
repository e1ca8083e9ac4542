import QtQuick
import Viremo
import Viremo.Core

// One channel row of the phone list: logo, name (two lines at most) and the row number.
FocusTile {
    id: row
    required property int index
    required property string name
    required property string streamUrl
    required property string logoUrl
    required property bool isPlaying
    required property IptvPlayerScreenState screenState

    objectName: "mobileChannelRow_" + row.index
    focusKey: row.streamUrl
    height: 56
    selected: row.isPlaying
    onActivated: row.screenState.liveList.activateShownRow(row.index)

    Row {
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        spacing: 10
        Item {
            width: 24; height: 24
            anchors.verticalCenter: parent.verticalCenter
            Image {
                id: logo
                anchors.fill: parent
                source: row.logoUrl
                fillMode: Image.PreserveAspectFit
                asynchronous: true
                visible: logo.status === Image.Ready
            }
            Text { textFormat: Text.PlainText; anchors.centerIn: parent; visible: !logo.visible; text: Icons.liveTv; color: Theme.textSecondary; font.family: Icons.family; font.pixelSize: 18 }
        }
        Text {
            textFormat: Text.PlainText
            width: parent.width - 24 - 44 - 20
            anchors.verticalCenter: parent.verticalCenter
            text: row.name
            maximumLineCount: 2
            wrapMode: Text.WordWrap
            elide: Text.ElideRight
            color: row.selected ? Theme.gold : Theme.white
            font.pixelSize: 14
            font.bold: row.selected || row.focused
        }
        Rectangle {
            width: 44; height: 22; radius: 11
            anchors.verticalCenter: parent.verticalCenter
            color: Theme.tint(Theme.white, 0.08)
            Text { textFormat: Text.PlainText; anchors.centerIn: parent; text: row.index + 1; color: Theme.tint(Theme.white, 0.6); font.pixelSize: 11 }
        }
    }
    MouseArea { anchors.fill: parent; onClicked: row.activated() }
}
