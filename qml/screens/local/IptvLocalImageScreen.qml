import QtQuick
import Viremo.Core

// Placeholder until this viewer is built; pushed with the file's path and name.
FocusScope {
    objectName: "IptvLocalImageScreen"
    property string path
    property string name
    Rectangle { anchors.fill: parent; color: Theme.background }
}
