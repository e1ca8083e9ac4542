import QtQuick

// One interface icon from the icon table (Icons.<name>), drawn in `color` at `size` pixels.
Text {
    id: icon
    textFormat: Text.PlainText
    property string name
    property real size: 24
    text: name
    color: Theme.white
    font.family: Icons.family
    font.pixelSize: size
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    renderType: Text.QtRendering
}
