pragma Singleton
import QtQuick

// The app's one dark theme and its brand: every colour the views draw is named here.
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

    // Named colours of the screens
    readonly property color white: "white"
    readonly property color black: "black"
    readonly property color transparent: "transparent"
    readonly property color accent: "#FF5A1F"          // headings, links, the play glyph
    readonly property color gold: "#FFB300"            // public lists, "now" on the guide
    readonly property color danger: "#EF4444"          // delete, errors, the recording mark
    readonly property color dangerStrong: "#DC2626"    // the focused "leave" button
    readonly property color playing: "#22C55E"         // the channel that is playing
    readonly property color done: "#10B981"            // a finished download
    readonly property color favorite: "#FFD600"        // a favourite's star
    readonly property color recording: "#FF2020"       // the REC dot
    readonly property color localMedia: "#10B981"      // the local-media card
    readonly property color videoSite: "#FF0000"       // the video-site card
    readonly property color scrim: "#AA000000"         // the dimmed strip under video captions
    readonly property color night: "#090D1A"           // lobby and start-mode background
    readonly property color panel: "#0F1322"           // lobby cards and dialogs
    readonly property color panelHighlight: "#131A35"  // the lower end of a card's gradient
    readonly property color dialog: "#161616"          // the player screen's dialogs
    readonly property color chrome: "#0B0B0F"          // the player's bars, rail and panels
    readonly property color sidebar: "#0E0E0E"         // the category sidebar
    readonly property color channelList: "#0A0A0A"     // the channel list
    readonly property color radioBackground: "#07070B" // the radio visualiser
    readonly property color guideIndigo: "#4F46E5"     // a scheduled programme, the series accent
    readonly property color redAccent: "#FF5252"       // the guide's now line, "record now"
    // The guide's cells, opaque over the background (the grid draws many; opaque ones cost
    // the software renderer far less): a faint white wash and its outline, and the light
    // orange fill of a programme on now with its outline at 60 %.
    readonly property color guideCell: "#101010"
    readonly property color guideCellBorder: "#191919"
    readonly property color guideNowCell: "#2B130A"
    readonly property color guideNowBorder: "#9B3815"
    readonly property color slate: "#1E293B"           // poster placeholders
    readonly property color accentLight: "#FF7A4F"     // the accent's lighter end
    readonly property color radioGlow: "#1A1A24"       // the upper end of its gradient
    readonly property color localVideo: "#10B981"      // local videos: tile, history rows, spinner
    readonly property color localPhoto: "#FFB300"      // local pictures and slideshows
    readonly property color localMusic: "#6366F1"      // local music
    readonly property color disc: "#1C1C24"            // the local music player's turning disc
    readonly property color modalBarrier: "#B3000000"  // behind a modal dialog: the screen darkened, never washed out
    readonly property color modelessBarrier: "#40000000"

    // A named colour at another opacity (0..1): tint(white, 0.06) is a faint white wash.
    function tint(c: color, alpha: real): color { return Qt.rgba(c.r, c.g, c.b, alpha) }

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
