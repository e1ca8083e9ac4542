import QtQuick
import QtQuick.Templates as T
import Viremo.Core

// A turning arc in the app's orange (or the palette's dark colour when a view names one).
T.BusyIndicator {
    id: control
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    padding: 6
    palette.dark: Theme.primary

    contentItem: Canvas {
        implicitWidth: 48
        implicitHeight: 48
        property color color: control.palette.dark
        opacity: control.running ? 1 : 0
        Behavior on opacity { OpacityAnimator { duration: 250 } }
        onColorChanged: requestPaint()
        onWidthChanged: requestPaint()
        onHeightChanged: requestPaint()
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            const r = Math.min(width, height) / 2 - 4
            ctx.lineCap = "round"
            ctx.lineWidth = 5
            ctx.strokeStyle = Theme.tint(color, 0.2)
            ctx.beginPath()
            ctx.arc(width / 2, height / 2, r, 0, 2 * Math.PI)
            ctx.stroke()
            ctx.strokeStyle = color
            ctx.beginPath()
            ctx.arc(width / 2, height / 2, r, 0, 1.4 * Math.PI)
            ctx.stroke()
        }
        RotationAnimator on rotation {
            from: 0; to: 360; duration: 1000
            loops: Animation.Infinite
            running: control.running && control.visible
        }
    }
}
