pragma Singleton
import QtQuick

// The app's one dark theme and its brand. Screens draw most colours themselves;
// standard controls take theirs from here.
QtObject {
    // Identity and backgrounds
    readonly property color primary: "#FF6B00"
    readonly property color secondary: "#FFFFFF"
    readonly property color tertiary: "#FF3E00"
    readonly property color surface: "#121212"
    readonly property color background: "#060606"
    readonly property color focus: "#FF6B00"
    readonly property color hover: Qt.rgba(1, 0.42, 0, 0.20)
    readonly property color pressed: Qt.rgba(1, 0.42, 0, 0.30)
    readonly property color textPrimary: "#FFFFFF"
    readonly property color textSecondary: "#A0A0A0"
    readonly property color error: "#FF3E00"

    // Focus and selection tints of remote-navigable controls
    readonly property color focusTint: "#FF5A1F"
    readonly property color selectedTint: "#FFB300"

    // Notices
    readonly property color snackOrange: "#FF6B00"
    readonly property color snackRed: "#EF4444"
    readonly property color snackGreen: "#10B981"
    readonly property color snackOrangeRed: "#FF5A1F"

    // Buttons
    readonly property int buttonMinHeight: 56
    readonly property int buttonHorizontalPadding: 24
    readonly property int buttonRadius: 16

    // Input fields
    readonly property color inputFill: Qt.rgba(0x12 / 255, 0x12 / 255, 0x12 / 255, 0.6)
    readonly property color inputIdleOutline: Qt.rgba(1, 1, 1, 0.3)
    readonly property int inputRadius: 16

    // Typefaces: the display face stands in for Outfit (not packaged here); emoji fall back to Noto Color Emoji.
    readonly property string displayFamily: "Inter Display"
    readonly property string bodyFamily: "Inter"
    readonly property string emojiFamily: "Noto Color Emoji"

    readonly property font displayLarge: Qt.font({ family: displayFamily, pixelSize: 32, bold: true })
    readonly property font displayMedium: Qt.font({ family: displayFamily, pixelSize: 26, bold: true })
    readonly property font titleLarge: Qt.font({ family: displayFamily, pixelSize: 20, bold: true })
    readonly property font bodyLarge: Qt.font({ family: bodyFamily, pixelSize: 16 })
    readonly property font bodyMedium: Qt.font({ family: bodyFamily, pixelSize: 14 })
}
