import QtQuick
import "../theme"

// The splash screen with the brand.
FocusScope {
    objectName: "SplashScreen"
    Rectangle { anchors.fill: parent; color: Theme.background }
    Text {
        anchors.centerIn: parent
        text: Theme.branding.title
        color: Theme.branding.primaryColor
        font: Theme.displayLarge
    }
}
