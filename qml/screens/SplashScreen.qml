import QtQuick
import Viremo
import Viremo.Core

// The animated brand screen shown while the session is restored and the sounds warm up.
FocusScope {
    id: screen
    objectName: "SplashScreen"
    readonly property color primary: PortalBranding.primaryColor
    readonly property color secondary: PortalBranding.secondaryColor

    SplashScreenState { id: state; Component.onCompleted: start() }

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0; color: Theme.tint(screen.primary, 0.08) }
            GradientStop { position: 1; color: Theme.background }
        }
    }

    Column {
        anchors.centerIn: parent
        spacing: 0

        Item {
            id: emblem
            width: 200; height: 200
            anchors.horizontalCenter: parent.horizontalCenter
            CyberRing {
                anchors.centerIn: parent; width: 180; height: 180
                startAngle: 0; colorA: screen.primary; colorB: screen.secondary; strokeScale: 1
                RotationAnimation on rotation { from: 0; to: 360; duration: 8000; loops: Animation.Infinite }
            }
            CyberRing {
                anchors.centerIn: parent; width: 150; height: 150
                startAngle: Math.PI / 4; colorA: Theme.white; colorB: screen.primary; strokeScale: 0.8
                RotationAnimation on rotation { from: 0; to: -720; duration: 8000; loops: Animation.Infinite }
            }
            Rectangle {
                anchors.centerIn: parent
                width: 100; height: 100; radius: 50
                color: Theme.surface
                border.width: 1.5
                border.color: Theme.tint(Theme.white, 0.12)
                SequentialAnimation on scale {
                    loops: Animation.Infinite
                    NumberAnimation { from: 0.85; to: 1.15; duration: 1500; easing.type: Easing.InOutQuad }
                    NumberAnimation { from: 1.15; to: 0.85; duration: 1500; easing.type: Easing.InOutQuad }
                }
                Text { anchors.centerIn: parent; text: PortalBranding.icon; font.pixelSize: 48; font.family: Theme.emojiFamily; color: screen.primary }
            }
        }
        Item { width: 1; height: 48 }
        Text {
            objectName: "brandTitle"
            anchors.horizontalCenter: parent.horizontalCenter
            text: PortalBranding.title
            color: Theme.white
            font.family: Theme.displayFamily
            font.pixelSize: 30
            font.weight: Font.Black
            font.letterSpacing: 2.5
        }
        Item { width: 1; height: 6 }
        Text {
            objectName: "brandSubtitle"
            anchors.horizontalCenter: parent.horizontalCenter
            text: PortalBranding.subtitle
            color: screen.secondary
            font.family: Theme.displayFamily
            font.pixelSize: 18
            font.bold: true
            font.letterSpacing: 8
        }
        Item { width: 1; height: 56 }
        Rectangle {
            objectName: "progressTrack"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 200; height: 6; radius: 10
            color: Theme.surface
            border.width: 1
            border.color: Theme.tint(Theme.white, 0.04)
            Rectangle {
                objectName: "progressBar"
                height: parent.height; radius: 10
                width: state.progress / 100 * 200
                Behavior on width { NumberAnimation { duration: 250 } }
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: screen.primary }
                    GradientStop { position: 1; color: screen.secondary }
                }
            }
        }
        Item { width: 1; height: 20 }
        Text {
            objectName: "loadingMessage"
            width: 360; height: 24
            anchors.horizontalCenter: parent.horizontalCenter
            horizontalAlignment: Text.AlignHCenter
            text: AppLocale.loadingMessages[state.messageIndex] || ""
            color: Theme.textSecondary
            font.family: Theme.bodyFamily
            font.pixelSize: 13
            font.weight: Font.Medium
            font.letterSpacing: 0.5
        }
    }
}
