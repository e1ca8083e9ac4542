import QtQuick
import Viremo.Core
import "../theme"

// The splash screen with the brand.
FocusScope {
    objectName: "SplashScreen"
    Rectangle { anchors.fill: parent; color: Theme.background }
    Text {
        anchors.centerIn: parent
        text: PortalBranding.title
        color: PortalBranding.primaryColor
        font: Theme.displayLarge
    }
}
