import QtQuick
import QtQuick.Controls
import Viremo
import Viremo.Core

// "Seleccionar Canal (Pantalla N)": every entry of the list as it was when the chooser
// opened, filtered by name. The search field has focus when it opens; ArrowDown leaves it for
// the first row and ArrowUp on the first row comes back. A tap outside (or Back) closes it.
ModalDialog {
    id: dialog
    objectName: "multiViewChooserDialog"

    required property MultiViewController controller

    function focusField() { field.forceActiveFocus() }
    function focusFirstRow() {
        list.currentIndex = 0
        list.positionViewAtBeginning()
        list.itemAtIndex(0)?.forceActiveFocus()
    }
    function focusRow(row: int) {
        list.currentIndex = row
        list.positionViewAtIndex(row, ListView.Contain)
        list.itemAtIndex(row)?.forceActiveFocus()
    }

    closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
    width: 340
    height: 420
    padding: 16
    Connections {
        target: dialog.controller
        function onChooserChanged() {
            if (dialog.controller.isChooserOpen)
                dialog.open()
            else
                dialog.close()
        }
    }
    onAboutToShow: {
        field.text = ""
        list.positionViewAtBeginning()
    }
    onOpened: field.forceActiveFocus()
    onClosed: dialog.controller.closeChooser()

    contentItem: FocusScope { // qmllint disable deferred-property-id
        Text {
            id: title
            textFormat: Text.PlainText
            objectName: "multiViewChooserTitle"
            width: parent.width
            text: dialog.controller.chooserTitle
            color: Theme.white
            font: Theme.titleLarge
            elide: Text.ElideRight
        }
        TextField {
            id: field
            objectName: "multiViewChooserField"
            anchors { top: title.bottom; topMargin: 12; left: parent.left; right: parent.right }
            placeholderText: "Buscar canal..."
            onTextEdited: dialog.controller.setChooserFilter(field.text)
            Keys.onPressed: (event) => {
                if (event.key === Qt.Key_Down && !event.isAutoRepeat)
                    event.accepted = dialog.controller.chooserFieldArrowDown()
            }
        }
        ListView {
            id: list
            objectName: "multiViewChooserList"
            anchors { top: field.bottom; topMargin: 10; left: parent.left; right: parent.right; bottom: parent.bottom }
            clip: true
            spacing: 2
            keyNavigationEnabled: false
            boundsBehavior: Flickable.StopAtBounds
            reuseItems: true
            model: dialog.controller.chooserItems
            // Qt 6.4's qmllint does not see this file's ids from inside a delegate (as if it
            // could be built in another scope); here it is only built by this file's views.
            // qmllint disable unqualified
            delegate: FocusTile {
                id: row
                required property int index
                required property string name
                required property string category
                objectName: "multiViewChooserRow_" + row.index
                width: ListView.view.width
                height: 48
                radius: 8
                onActivated: dialog.controller.chooseChannel(row.index)
                keyHandler: function(event) {
                    if (event.key === Qt.Key_Up) {
                        if (row.index === 0)
                            return dialog.controller.chooserFirstRowArrowUp()
                        dialog.focusRow(row.index - 1)
                        return true
                    }
                    if (event.key === Qt.Key_Down) {
                        if (row.index + 1 < list.count)
                            dialog.focusRow(row.index + 1)
                        return true
                    }
                    return row.defaultKeyHandler(event)
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: {
                        row.forceActiveFocus()
                        dialog.controller.chooseChannel(row.index)
                    }
                }
                Column {
                    anchors { left: parent.left; right: parent.right; leftMargin: 12; rightMargin: 12; verticalCenter: parent.verticalCenter }
                    Text {
                        textFormat: Text.PlainText
                        width: parent.width
                        text: row.name
                        color: Theme.white
                        font.pixelSize: 14
                        font.bold: row.focused
                        elide: Text.ElideRight
                    }
                    Text {
                        textFormat: Text.PlainText
                        width: parent.width
                        text: row.category
                        color: Theme.textSecondary
                        font.pixelSize: 11
                        elide: Text.ElideRight
                    }
                }
            }
            // qmllint enable unqualified
        }
    }
}
