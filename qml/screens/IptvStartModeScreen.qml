import QtQuick
import "../theme"

// The start-mode screen (IPTV lists or local files).
FocusScope {
    objectName: "IptvStartModeScreen"
    Rectangle { anchors.fill: parent; color: Theme.background }
    Text {
        anchors.centerIn: parent
        text: "IPTV Viremo"
        color: Theme.textPrimary
        font: Theme.displayLarge
    }
}
