import QtQuick
import Viremo.Core

// The player's circular progress indicator.
Item {
    id: spinner
    property color color: Theme.accent
    property real strokeWidth: 4
    implicitWidth: 36
    implicitHeight: 36

    Canvas {
        id: arc
        anchors.fill: parent
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            ctx.strokeStyle = spinner.color
            ctx.lineWidth = spinner.strokeWidth
            ctx.lineCap = "round"
            const r = Math.min(width, height) / 2 - spinner.strokeWidth
            ctx.beginPath()
            ctx.arc(width / 2, height / 2, r, 0, Math.PI * 1.5)
            ctx.stroke()
        }
        RotationAnimator on rotation {
            from: 0; to: 360; duration: 1000
            loops: Animation.Infinite
            running: spinner.visible
        }
    }
}
