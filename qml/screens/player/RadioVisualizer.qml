import QtQuick
import Viremo.Core

// Covers the player area while a radio station plays: logo, name, label and 15 pulsing bars.
Rectangle {
    id: radio
    objectName: "radioVisualizer"
    property string name
    property string logoUrl
    clip: true

    color: Theme.radioBackground
    Rectangle { // dark radial glow
        anchors.centerIn: parent
        width: Math.max(parent.width, parent.height) * 1.2
        height: width
        radius: width / 2
        color: Theme.transparent
        gradient: Gradient {
            GradientStop { position: 0.0; color: Theme.radioGlow }
            GradientStop { position: 1.0; color: Theme.radioBackground }
        }
        opacity: 0.6
    }

    Column {
        anchors.centerIn: parent
        spacing: 16

        Rectangle {
            id: logoCircle
            width: 140; height: 140; radius: 70
            anchors.horizontalCenter: parent.horizontalCenter
            color: Theme.tint(Theme.white, 0.06)
            border.color: Theme.tint(Theme.accent, 0.5)
            border.width: 2
            NumberAnimation on scale { from: 0; to: 1; duration: 600; easing.type: Easing.OutBack }
            Image {
                id: logo
                anchors.fill: parent
                anchors.margins: 16
                source: radio.logoUrl
                fillMode: Image.PreserveAspectFit
                asynchronous: true
                visible: status === Image.Ready
            }
            Text { textFormat: Text.PlainText; anchors.centerIn: parent; visible: !logo.visible; text: Icons.radio; color: Theme.accent; font.family: Icons.family; font.pixelSize: 56 }
        }
        Text {
            id: nameText
            textFormat: Text.PlainText
            objectName: "radioName"
            anchors.horizontalCenter: parent.horizontalCenter
            horizontalAlignment: Text.AlignHCenter
            text: radio.name
            color: Theme.white; font.bold: true; font.pixelSize: 22
            opacity: 0
            transform: Translate { id: nameShift; y: 20 }
            ParallelAnimation {
                running: true
                NumberAnimation { target: nameText; property: "opacity"; to: 1; duration: 500 }
                NumberAnimation { target: nameShift; property: "y"; to: 0; duration: 500; easing.type: Easing.OutCubic }
            }
        }
        Text {
            id: label
            textFormat: Text.PlainText
            anchors.horizontalCenter: parent.horizontalCenter
            text: "REPRODUCIENDO EMISORA DE RADIO"
            color: Theme.accent; font.bold: true; font.pixelSize: 12; font.letterSpacing: 2
            opacity: 0
            transform: Translate { id: labelShift; y: 20 }
            ParallelAnimation {
                running: true
                NumberAnimation { target: label; property: "opacity"; to: 1; duration: 600 }
                NumberAnimation { target: labelShift; property: "y"; to: 0; duration: 600; easing.type: Easing.OutCubic }
            }
        }
        Row {
            id: bars
            objectName: "radioBars"
            anchors.horizontalCenter: parent.horizontalCenter
            height: 75
            NumberAnimation on opacity { from: 0; to: 1; duration: 800 }
            Repeater {
                model: [[20, 1200], [35, 800], [15, 1500], [45, 900], [30, 1100], [50, 700], [25, 1300],
                        [40, 1000], [10, 1600], [30, 1200], [45, 800], [20, 1400], [35, 900], [15, 1100], [25, 1300]]
                Item {
                    id: bar
                    required property var modelData // [height, period in ms]
                    width: 10 // 4 px bar, 3 px each side
                    height: parent.height // the row of bars
                    Rectangle {
                        width: 4
                        height: bar.modelData[0]
                        x: 3
                        anchors.verticalCenter: parent.verticalCenter
                        radius: 2
                        color: Theme.tint(Theme.accent, 0.8)
                        SequentialAnimation on scale {
                            loops: Animation.Infinite
                            NumberAnimation { from: 1; to: 1.5; duration: bar.modelData[1] / 2; easing.type: Easing.InOutSine }
                            NumberAnimation { from: 1.5; to: 1; duration: bar.modelData[1] / 2; easing.type: Easing.InOutSine }
                        }
                    }
                }
            }
        }
    }
}
