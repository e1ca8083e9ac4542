import QtQuick
import QtQuick.Controls
import Viremo
import Viremo.Core

// "Temporizador de Apagado": off, 15, 30, 45, 60 or 120 minutes. A choice closes the dialog and
// (re)starts the countdown; the row of the running choice is marked until the count moves on.
ModalDialog {
    id: dialog
    objectName: "sleepTimerDialog"

    required property IptvPlayerScreenState screenState
    readonly property PlayerToolsController tools: dialog.screenState.playerTools

    closePolicy: Popup.CloseOnPressOutside

    Connections {
        target: dialog.tools
        function onSleepTimerMenuRequested() { dialog.open() }
    }
    // Focus starts on the marked row, else on the first.
    onOpened: {
        let first = rows.itemAt(0) as ToolChoiceRow
        for (let i = 0; i < rows.count; ++i) {
            const row = rows.itemAt(i) as ToolChoiceRow
            if (row && row.marked) {
                first = row
                break
            }
        }
        first?.forceActiveFocus()
    }

    function choose(minutes: int) {
        dialog.close()
        dialog.tools._startSleepTimer(minutes)
    }

    // The body is built with the dialog (it is small); its parts are reached by id.
    contentItem: FocusScope { // qmllint disable deferred-property-id
        implicitWidth: 320
        implicitHeight: content.implicitHeight
        Column {
            id: content
            width: 320
            spacing: 6
            Row {
                spacing: 10
                ToolIcon { kind: "sleep"; color: Theme.accent; width: 24; height: 24; anchors.verticalCenter: parent.verticalCenter }
                Text { textFormat: Text.PlainText; text: "Temporizador de Apagado"; color: Theme.white; font: Theme.titleLarge }
            }
            Item { width: 1; height: 6 }
            // Qt 6.4's qmllint does not see this file's ids from inside a delegate (as if it could be
            // built in another scope); here it is only built by this dialog.
            // qmllint disable unqualified
            Repeater {
                id: rows
                model: [0, 15, 30, 45, 60, 120]
                ToolChoiceRow {
                    required property int modelData
                    readonly property int minutes: modelData
                    objectName: "sleepRow_" + minutes
                    width: content.width
                    label: minutes === 0 ? "Desactivar temporizador" : minutes + " minutos"
                    // Read sleepMinutesLeft so that the mark follows the countdown.
                    marked: dialog.tools.sleepMinutesLeft >= -1 && dialog.tools._isSleepRowMarked(minutes)
                    onActivated: dialog.choose(minutes)
                }
            }
            // qmllint enable unqualified
        }
    }
}
