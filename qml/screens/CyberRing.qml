import QtQuick
import Viremo.Core

// Three arcs of a ring with a soft glow under each: colour A, colour B for the middle arc.
Canvas {
    id: ring
    property real startAngle: 0
    property color colorA: Theme.white
    property color colorB: Theme.white
    property real strokeScale: 1
    onStartAngleChanged: requestPaint()
    onColorAChanged: requestPaint()
    onColorBChanged: requestPaint()
    onStrokeScaleChanged: requestPaint()

    onPaint: {
        const ctx = getContext("2d")
        ctx.reset()
        ctx.lineCap = "round"
        const r = width / 2 - 6.5 * strokeScale / 2
        for (let i = 0; i < 3; ++i) {
            const from = startAngle + i * 2 * Math.PI / 3 + 0.2
            const to = from + 2 * Math.PI / 3 - 0.4
            ctx.beginPath()
            ctx.strokeStyle = Theme.tint(colorA, 31 / 255)
            ctx.lineWidth = 6.5 * strokeScale
            ctx.arc(width / 2, height / 2, r, from, to, false)
            ctx.stroke()
            ctx.beginPath()
            ctx.strokeStyle = i === 1 ? colorB : colorA
            ctx.lineWidth = 2.5 * strokeScale
            ctx.arc(width / 2, height / 2, r, from, to, false)
            ctx.stroke()
        }
    }
}
