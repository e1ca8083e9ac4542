import QtQuick
import QtQuick.Controls
import Viremo
import Viremo.Core

// "Opciones de Pantalla N": change the channel, take the sound, remove the channel. A tap
// outside (or Back) closes it; the first row has focus when it opens.
ModalDialog {
    id: dialog
    objectName: "multiViewOptionsDialog"

    required property MultiViewController controller

    closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
    width: 340
    padding: 20
    Connections {
        target: dialog.controller
        function onOptionsDialogChanged() {
            if (dialog.controller.isOptionsDialogOpen)
                dialog.open()
            else
                dialog.close()
        }
    }
    onOpened: changeRow.forceActiveFocus()
    onClosed: dialog.controller.closeOptionsDialog()

    contentItem: FocusScope { // qmllint disable deferred-property-id
        implicitHeight: content.implicitHeight
        Column {
            id: content
            width: parent.width
            spacing: 8
            Text {
                textFormat: Text.PlainText
                objectName: "multiViewOptionsTitle"
                text: dialog.controller.optionsTitle
                color: Theme.white
                font: Theme.titleLarge
                bottomPadding: 8
            }
            OptionsRow {
                id: changeRow
                objectName: "multiViewOptionChange"
                label: "Cambiar Canal"
                onActivated: dialog.controller.optionsChangeChannel()
            }
            OptionsRow {
                objectName: "multiViewOptionAudio"
                label: dialog.controller.optionsAudioLabel
                onActivated: dialog.controller.optionsMakeAudible()
            }
            OptionsRow {
                objectName: "multiViewOptionRemove"
                label: "Quitar Canal"
                focusedTextColor: Theme.danger
                onActivated: dialog.controller.optionsRemoveChannel()
            }
        }
    }

    component OptionsRow: FocusTile {
        id: row
        property string label
        property color focusedTextColor: Theme.white
        width: parent ? parent.width : 0
        height: 48
        MouseArea { anchors.fill: parent; onClicked: row.activated() }
        Text {
            textFormat: Text.PlainText
            anchors { left: parent.left; leftMargin: 16; verticalCenter: parent.verticalCenter }
            text: row.label
            color: row.focused ? row.focusedTextColor : Theme.tint(Theme.white, 0.85)
            font: Theme.bodyLarge
        }
    }
}
