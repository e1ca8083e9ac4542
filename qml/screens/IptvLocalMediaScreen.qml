import QtQuick
import Viremo.Core

// Placeholder until this screen is built.
FocusScope {
    objectName: "IptvLocalMediaScreen"
    property bool fromMenu: false
    property bool returnToPlayer: false
    Rectangle { anchors.fill: parent; color: Theme.background }
    Text { anchors.centerIn: parent; text: "IptvLocalMediaScreen"; color: Theme.textSecondary; font: Theme.bodyLarge }
}
