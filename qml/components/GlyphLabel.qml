import QtQuick

// A one-line label with an optional icon glyph (from the icon table) before it, centred in
// its width; the text is cut with an ellipsis when the width runs out.
Item {
    id: label
    property string glyph
    property string text
    property font font
    property color color: Theme.white
    // What the whole label needs, from the texts themselves (the row's width follows the
    // width it is given: a control sizing itself from it would end up with nothing).
    implicitWidth: (icon.visible ? icon.implicitWidth + row.spacing : 0) + caption.implicitWidth
    implicitHeight: row.implicitHeight

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 8
        Text {
            id: icon
            textFormat: Text.PlainText
            visible: label.glyph.length > 0
            anchors.verticalCenter: parent.verticalCenter
            text: label.glyph
            color: label.color
            font.family: Icons.family
            font.pixelSize: label.font.pixelSize + 4
        }
        Text {
            id: caption
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, label.width - (icon.visible ? icon.width + row.spacing : 0))
            text: label.text
            color: label.color
            font: label.font
            elide: Text.ElideRight
        }
    }
}
