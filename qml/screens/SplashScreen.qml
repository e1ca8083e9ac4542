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

    // A radial wash of the brand colour (radius 1.2 x the shorter side) over the page
    // background, and two large soft glows in the top-left and bottom-right corners.
    Canvas {
        id: backdrop
        objectName: "splashBackdrop"
        anchors.fill: parent
        onWidthChanged: requestPaint()
        onHeightChanged: requestPaint()
        function glow(ctx, x, y, c) {
            const g = ctx.createRadialGradient(x, y, 0, x, y, 250)
            g.addColorStop(0, Theme.tint(c, 0.03 * 3))
            g.addColorStop(0.6, Theme.tint(c, 0.03))
            g.addColorStop(1, Theme.tint(c, 0))
            ctx.fillStyle = g
            ctx.fillRect(x - 250, y - 250, 500, 500)
        }
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            const cx = width / 2, cy = height / 2
            const wash = ctx.createRadialGradient(cx, cy, 0, cx, cy, Math.max(1, 1.2 * Math.min(width, height)))
            wash.addColorStop(0, Qt.tint(Theme.background, Theme.tint(screen.primary, 0.08)))
            wash.addColorStop(1, Theme.background)
            ctx.fillStyle = wash
            ctx.fillRect(0, 0, width, height)
            glow(ctx, 150, 150, screen.primary)
            glow(ctx, width - 150, height - 150, screen.secondary)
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
            // The core's brand-coloured glow (35 %, blur 30, spread 2).
            Canvas {
                anchors.centerIn: parent
                width: 180; height: 180
                scale: core.scale
                onPaint: {
                    const ctx = getContext("2d")
                    ctx.reset()
                    const g = ctx.createRadialGradient(90, 90, 44, 90, 90, 90)
                    g.addColorStop(0, Theme.tint(screen.primary, 0.35))
                    g.addColorStop(1, Theme.tint(screen.primary, 0))
                    ctx.fillStyle = g
                    ctx.fillRect(0, 0, 180, 180)
                }
            }
            Rectangle {
                id: core
                anchors.centerIn: parent
                width: 100; height: 100; radius: 50
                gradient: Gradient {
                    GradientStop { position: 0; color: Theme.surface }
                    GradientStop { position: 1; color: Theme.tint(Theme.surface, 0.8) }
                }
                border.width: 1.5
                border.color: Theme.tint(Theme.white, 0.12)
                SequentialAnimation on scale {
                    loops: Animation.Infinite
                    NumberAnimation { from: 0.85; to: 1.15; duration: 1500; easing.type: Easing.InOutQuad }
                    NumberAnimation { from: 1.15; to: 0.85; duration: 1500; easing.type: Easing.InOutQuad }
                }
                Icon { objectName: "brandIcon"; anchors.centerIn: parent; name: PortalBranding.icon; size: 48; color: screen.primary }
            }
        }
        Item { width: 1; height: 48 }
        // The title glows in the brand colour (50 %): a copy drawn from a texture an
        // eighth of its size, so it comes out soft. It fades in sliding down over 800 ms.
        Item {
            id: titleBox
            objectName: "brandTitleBox"
            anchors.horizontalCenter: parent.horizontalCenter
            width: title.implicitWidth
            height: title.implicitHeight
            opacity: 0
            transform: Translate { id: titleShift; y: -20 }
            Text {
                textFormat: Text.PlainText
                anchors.centerIn: parent
                width: parent.width + 40
                height: parent.height + 30
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                text: title.text
                font: title.font
                color: Theme.tint(screen.primary, 0.5)
                layer.enabled: true
                layer.smooth: true
                layer.textureSize: Qt.size(width / 8, height / 8) // qmllint disable type
            }
            Text {
                id: title
                textFormat: Text.PlainText
                objectName: "brandTitle"
                text: PortalBranding.title
                color: Theme.white
                font.family: Theme.displayFamily
                font.pixelSize: 30
                font.weight: Font.Black
                font.letterSpacing: 2.5
            }
            ParallelAnimation {
                running: true
                NumberAnimation { target: titleBox; property: "opacity"; to: 1; duration: 800; easing.type: Easing.OutCubic }
                NumberAnimation { target: titleShift; property: "y"; to: 0; duration: 800; easing.type: Easing.OutCubic }
            }
        }
        Item { width: 1; height: 6 }
        // The subtitle is filled with the brand gradient: the text keeps its place and size,
        // the canvas over it paints the letters. It fades in sliding up over 1 s after 250 ms.
        Text {
            id: subtitle
            textFormat: Text.PlainText
            objectName: "brandSubtitle"
            anchors.horizontalCenter: parent.horizontalCenter
            text: PortalBranding.subtitle
            color: Theme.transparent
            font.family: Theme.displayFamily
            font.pixelSize: 18
            font.bold: true
            font.letterSpacing: 8
            opacity: 0
            transform: Translate { id: subtitleShift; y: 20 }
            Canvas {
                id: subtitlePaint
                anchors.fill: parent
                onPaint: {
                    const ctx = getContext("2d")
                    ctx.reset()
                    const g = ctx.createLinearGradient(0, 0, width, height)
                    g.addColorStop(0, screen.primary)
                    g.addColorStop(1, screen.secondary)
                    ctx.fillStyle = g
                    ctx.font = "bold " + subtitle.font.pixelSize + "px \"" + subtitle.font.family + "\""
                    ctx.textBaseline = "middle"
                    let x = 0
                    for (const ch of subtitle.text) {
                        ctx.fillText(ch, x, height / 2)
                        x += ctx.measureText(ch).width + subtitle.font.letterSpacing
                    }
                }
            }
            SequentialAnimation {
                running: true
                PauseAnimation { duration: 250 }
                ParallelAnimation {
                    NumberAnimation { target: subtitle; property: "opacity"; to: 1; duration: 1000; easing.type: Easing.OutCubic }
                    NumberAnimation { target: subtitleShift; property: "y"; to: 0; duration: 1000; easing.type: Easing.OutCubic }
                }
            }
        }
        Item { width: 1; height: 56 }
        Rectangle {
            objectName: "progressTrack"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 200; height: 6; radius: 10
            color: Theme.surface
            border.width: 1
            border.color: Theme.tint(Theme.white, 0.04)
            Rectangle { // the bar's glow
                x: -3; y: -3
                width: bar.width + 6; height: parent.height + 6; radius: 12
                color: Theme.tint(screen.primary, 0.25)
                visible: bar.width > 0
            }
            Rectangle {
                id: bar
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
        // Each new message fades in while sliding up from 20 % of its height below (300 ms).
        Text {
            id: message
            textFormat: Text.PlainText
            objectName: "loadingMessage"
            width: 360; height: 24
            anchors.horizontalCenter: parent.horizontalCenter
            transform: Translate { id: messageShift }
            onTextChanged: messageIn.restart()
            ParallelAnimation {
                id: messageIn
                NumberAnimation { target: message; property: "opacity"; from: 0; to: 1; duration: 300; easing.type: Easing.OutCubic }
                NumberAnimation { target: messageShift; property: "y"; from: message.height * 0.2; to: 0; duration: 300; easing.type: Easing.OutCubic }
            }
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
