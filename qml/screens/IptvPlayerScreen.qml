import QtQuick
import "../theme"

// Placeholder until the player screen is built.
FocusScope {
    objectName: "IptvPlayerScreen"
    property string initialMode: "Live TV"
    Rectangle { anchors.fill: parent; color: Theme.background }
    Text { anchors.centerIn: parent; text: "IptvPlayerScreen"; color: Theme.textSecondary; font: Theme.bodyLarge }
}
