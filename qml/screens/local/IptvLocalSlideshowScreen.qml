import QtQuick
import Viremo.Core

// Placeholder until the slideshow is built; pushed with the folder's pictures and name.
FocusScope {
    objectName: "IptvLocalSlideshowScreen"
    property list<string> imagePaths
    property string folderName
    Rectangle { anchors.fill: parent; color: Theme.background }
}
