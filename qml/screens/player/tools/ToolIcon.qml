import QtQuick
import Viremo.Core

// The line icons of the player's tool buttons, drawn (the packaged fonts lack most of these
// symbols, and colour emoji ignore the colour they are drawn in). `kind` picks the drawing:
// aspect, sleep, fullscreen, fullscreenExit, speed, cast, castConnected, record, stop, subtitles.
Canvas {
    id: icon

    required property string kind
    property color color: Theme.white

    implicitWidth: 20
    implicitHeight: 20
    onKindChanged: icon.requestPaint()
    onColorChanged: icon.requestPaint()

    onPaint: {
        const ctx = icon.getContext("2d")
        const w = icon.width, h = icon.height
        ctx.reset()
        ctx.strokeStyle = icon.color
        ctx.fillStyle = icon.color
        ctx.lineWidth = 2
        ctx.lineCap = "round"
        ctx.lineJoin = "round"
        const corner = (x, y, dx, dy, len) => {
            ctx.moveTo(x + dx * len, y)
            ctx.lineTo(x, y)
            ctx.lineTo(x, y + dy * len)
        }
        switch (icon.kind) {
        case "aspect": // a frame with two corner marks
            ctx.strokeRect(1.5, 4, w - 3, h - 8)
            ctx.beginPath()
            corner(5, 7.5, 1, 1, 3)
            corner(w - 5, h - 7.5, -1, -1, 3)
            ctx.stroke()
            break
        case "sleep": // a clock with "z"
            ctx.beginPath()
            ctx.arc(w * 0.42, h * 0.58, w * 0.34, 0, Math.PI * 2)
            ctx.moveTo(w * 0.42, h * 0.4)
            ctx.lineTo(w * 0.42, h * 0.6)
            ctx.lineTo(w * 0.55, h * 0.68)
            ctx.moveTo(w * 0.7, 1.5)
            ctx.lineTo(w - 1.5, 1.5)
            ctx.lineTo(w * 0.7, h * 0.3)
            ctx.lineTo(w - 1.5, h * 0.3)
            ctx.stroke()
            break
        case "fullscreen": // four corners pointing out
            ctx.beginPath()
            corner(2, 2, 1, 1, 5)
            corner(w - 2, 2, -1, 1, 5)
            corner(2, h - 2, 1, -1, 5)
            corner(w - 2, h - 2, -1, -1, 5)
            ctx.stroke()
            break
        case "fullscreenExit": // four corners pointing in
            ctx.beginPath()
            corner(7, 7, -1, -1, 5)
            corner(w - 7, 7, 1, -1, 5)
            corner(7, h - 7, -1, 1, 5)
            corner(w - 7, h - 7, 1, 1, 5)
            ctx.stroke()
            break
        case "speed": // a gauge with its needle
            ctx.beginPath()
            ctx.arc(w / 2, h * 0.7, w * 0.42, Math.PI, 0)
            ctx.moveTo(w / 2, h * 0.7)
            ctx.lineTo(w * 0.75, h * 0.38)
            ctx.stroke()
            break
        case "cast":
        case "castConnected": // a screen with waves in its lower-left corner
            ctx.beginPath()
            ctx.moveTo(2, h * 0.35)
            ctx.lineTo(2, 3)
            ctx.lineTo(w - 2, 3)
            ctx.lineTo(w - 2, h - 3)
            ctx.lineTo(w * 0.55, h - 3)
            ctx.moveTo(2, h * 0.55)
            ctx.arc(2, h - 3, h * 0.45 - 3, -Math.PI / 2, 0)
            ctx.moveTo(2, h * 0.75)
            ctx.arc(2, h - 3, h * 0.25 - 3, -Math.PI / 2, 0)
            ctx.stroke()
            if (icon.kind === "castConnected")
                ctx.fillRect(5, 6, w - 10, h * 0.4)
            break
        case "record":
            ctx.beginPath()
            ctx.arc(w / 2, h / 2, w * 0.36, 0, Math.PI * 2)
            ctx.fill()
            break
        case "stop":
            ctx.fillRect(w * 0.2, h * 0.2, w * 0.6, h * 0.6)
            break
        case "subtitles": // a caption box with two lines of text
            ctx.strokeRect(1.5, 3.5, w - 3, h - 7)
            ctx.beginPath()
            ctx.moveTo(5, h * 0.5)
            ctx.lineTo(w * 0.45, h * 0.5)
            ctx.moveTo(w * 0.58, h * 0.5)
            ctx.lineTo(w - 5, h * 0.5)
            ctx.moveTo(5, h * 0.68)
            ctx.lineTo(w - 8, h * 0.68)
            ctx.stroke()
            break
        }
    }
}
