import QtQuick
import Viremo.Core

// The "REC" badge laid over the video while the screen's own recording runs:
// a blinking red dot (one second in, one second out), "REC" and the running time.
Rectangle {
    id: badge

    // Running time of the recording, "mm:ss".
    property string elapsed: "00:00"
    // Opacity of the dot and its glow, 0 to 1 and back, each way in one second.
    property real blink // 0..1, driven by the animation below

    implicitWidth: row.implicitWidth + 20
    implicitHeight: row.implicitHeight + 10
    radius: height / 2
    color: Theme.tint(Theme.black, 0.6)
    border.color: Theme.tint(Theme.white, 0.3)
    border.width: 1

    SequentialAnimation on blink {
        objectName: "blinkAnimation"
        loops: Animation.Infinite
        running: badge.visible
        NumberAnimation { from: 0; to: 1; duration: 1000 }
        NumberAnimation { from: 1; to: 0; duration: 1000 }
    }

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 6

        Item {
            width: 8
            height: 8
            anchors.verticalCenter: parent.verticalCenter
            Rectangle { // glow
                anchors.centerIn: parent
                width: 16
                height: 16
                radius: 8
                color: Theme.tint(Theme.recording, 0.35)
                opacity: badge.blink
            }
            Rectangle {
                objectName: "recDot"
                anchors.fill: parent
                radius: 4
                color: Theme.recording
                opacity: badge.blink
            }
        }
        Text {
            textFormat: Text.PlainText
            objectName: "recLabel"
            text: "REC"
            color: Theme.white
            font.bold: true
            font.pixelSize: 12
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            textFormat: Text.PlainText
            objectName: "recElapsed"
            text: badge.elapsed
            color: Theme.tint(Theme.white, 0.7)
            font.bold: true
            font.family: "monospace"
            font.pixelSize: 12
            anchors.verticalCenter: parent.verticalCenter
        }
    }
}
