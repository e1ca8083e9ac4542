import QtQuick
import QtQuick.Controls
import Viremo
import "../../components"
import "../../theme"

// The PIN dialog of a locked category. The digits live in the screen state while the
// dialog is open; a tap outside does not close it, Back refuses.
Popup {
    id: dialog
    objectName: "parentalPinDialog"

    required property var screenState

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    focus: true
    closePolicy: Popup.NoAutoClose
    visible: screenState.parentalGate.isPinDialogOpen
    width: 340
    padding: 24
    onOpened: key1.forceActiveFocus()

    background: Rectangle { color: "#161616"; radius: 20; border.color: Qt.rgba(1, 1, 1, 0.1) }

    contentItem: FocusScope {
        implicitHeight: content.implicitHeight
        Keys.onEscapePressed: (event) => { dialog.screenState.parentalGate.pinCancel(); event.accepted = true }
        Column {
            id: content
            width: parent.width
            spacing: 16
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "\uD83D\uDD12  Control Parental"
                color: "white"
                font: Theme.titleLarge
            }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: "Introduce el PIN para desbloquear la categoría \"" + dialog.screenState.parentalGate.pinDialogCategory + "\""
                color: Theme.textSecondary
                font: Theme.bodyMedium
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 14
                Repeater {
                    model: 4
                    Rectangle {
                        objectName: "pinDot" + index
                        width: 16; height: 16; radius: 8
                        color: dialog.screenState.parentalGate.pinDigitCount > index ? Theme.primary : "transparent"
                        border.color: Qt.rgba(1, 1, 1, 0.4)
                    }
                }
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                visible: dialog.screenState.parentalGate.pinErrorVisible
                text: "PIN Incorrecto"
                color: "#EF4444"
                font.bold: true
            }
            Grid {
                anchors.horizontalCenter: parent.horizontalCenter
                columns: 3
                spacing: 10
                Repeater {
                    model: ["1", "2", "3", "4", "5", "6", "7", "8", "9", "Cancelar", "0", "\u232B"]
                    FocusTile {
                        id: key
                        objectName: "pinKey_" + modelData
                        width: 84; height: 56
                        Component.onCompleted: if (index === 0) key1Holder.item = key
                        onActivated: {
                            if (modelData === "Cancelar")
                                dialog.screenState.parentalGate.pinCancel()
                            else if (modelData === "\u232B")
                                dialog.screenState.parentalGate.pinKeyBackspace()
                            else
                                dialog.screenState.parentalGate.pinKeyDigit(parseInt(modelData))
                        }
                        TapHandler { onTapped: key.activated() }
                        Text {
                            anchors.centerIn: parent
                            text: modelData
                            color: "white"
                            font.pixelSize: modelData.length > 1 ? 14 : 22
                            font.bold: true
                        }
                    }
                }
            }
        }
    }
    QtObject { id: key1Holder; property Item item: null }
    readonly property Item key1: key1Holder.item
}
