import QtQuick
import QtQuick.Controls
import Viremo
import Viremo.Core

// The PIN dialog of a locked category and of the parental settings. The digits live in the screen state while the
// dialog is open; a tap outside does not close it, Back refuses.
ModalDialog {
    id: dialog
    objectName: "parentalPinDialog"

    required property IptvPlayerScreenState screenState

    closePolicy: Popup.NoAutoClose
    visible: dialog.screenState.parentalGate.isPinDialogOpen
    width: 340
    onOpened: dialog.key1?.forceActiveFocus()

    // The body is built with the dialog (it is small); its parts are reached by id.
    contentItem: FocusScope { // qmllint disable deferred-property-id
        implicitHeight: content.implicitHeight
        Keys.onEscapePressed: (event) => { dialog.screenState.parentalGate.pinCancel(); event.accepted = true }
        Column {
            id: content
            width: parent.width
            spacing: 16
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 10
                Icon { name: Icons.lock; color: Theme.accent; size: 24; anchors.verticalCenter: parent.verticalCenter }
                Text { textFormat: Text.PlainText; text: "Control Parental"; color: Theme.white; font: Theme.titleLarge }
            }
            Text {
                textFormat: Text.PlainText
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: dialog.screenState.parentalGate.pinDialogPrompt
                color: Theme.textSecondary
                font: Theme.bodyMedium
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 14
                // Qt 6.4's qmllint does not see this file's ids from inside an inline component or a delegate
                // (as if it could be built in another scope); here it is only built by this file's views.
                // qmllint disable unqualified
                Repeater {
                    model: 4
                    Rectangle {
                        id: dot
                        required property int index
                        objectName: "pinDot" + dot.index
                        width: 16; height: 16; radius: 8
                        color: dialog.screenState.parentalGate.pinDigitCount > dot.index ? Theme.primary : Theme.transparent
                        border.color: Theme.tint(Theme.white, 0.4)
                    }
                }
            }
            Grid {
                anchors.horizontalCenter: parent.horizontalCenter
                columns: 3
                spacing: 10
                Repeater {
                    model: ["1", "2", "3", "4", "5", "6", "7", "8", "9", "Cancelar", "0", "backspace"]
                    FocusTile {
                        id: key
                        required property string modelData
                        required property int index
                        objectName: "pinKey_" + key.modelData
                        width: 84; height: 56
                        Component.onCompleted: if (key.index === 0) key1Holder.item = key
                        onActivated: {
                            if (key.modelData === "Cancelar")
                                dialog.screenState.parentalGate.pinCancel()
                            else if (key.modelData === "backspace")
                                dialog.screenState.parentalGate.pinKeyBackspace()
                            else
                                dialog.screenState.parentalGate.pinKeyDigit(parseInt(key.modelData))
                        }
                        TapHandler { onTapped: key.activated() }
                        Text {
                            textFormat: Text.PlainText
                            readonly property bool isBackspace: key.modelData === "backspace"
                            anchors.centerIn: parent
                            text: isBackspace ? Icons.backspace : key.modelData
                            color: Theme.white
                            font.family: isBackspace ? Icons.family : Theme.bodyFamily
                            font.pixelSize: isBackspace ? 24 : key.modelData.length > 1 ? 14 : 22
                            font.bold: !isBackspace
                        }
                    }
                }
            }
        }
    // qmllint enable unqualified
    }
    QtObject { id: key1Holder; property Item item: null }
    readonly property Item key1: key1Holder.item
}
