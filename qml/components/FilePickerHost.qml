import QtQuick
import QtQuick.Dialogs
import Viremo

// Shows the file and folder pickers the FilePicker service asks for and answers it with
// the picked URL (empty when cancelled): the desktop's own chooser where one answers, else
// the app's own picker. Focus goes back where it was when the picker closes.
Item {
    id: host
    objectName: "filePickerHost"
    anchors.fill: parent // the app's own picker is centred in it

    property int request: -1
    property Item focusBefore: null

    // Ends the open request (focus goes back) and gives its number for the answer.
    function finish(): int {
        const answered = host.request
        host.request = -1
        if (host.focusBefore && host.focusBefore.visible)
            host.focusBefore.forceActiveFocus()
        host.focusBefore = null
        return answered
    }
    // A dialog closed without an answer (closed from outside) still ends the request, or
    // the service would wait for ever and refuse every later picker. Checked a turn later:
    // a dialog hides before it says accepted or rejected.
    function dropUnanswered() {
        if (host.request >= 0 && !fileDialog.visible && !folderDialog.visible && !ownPicker.visible)
            FilePicker.cancel(host.finish())
    }

    FileDialog {
        id: fileDialog
        objectName: "filePickerFileDialog"
        // The root view is put in its window after it is built: follow it.
        parentWindow: host.Window.window
        fileMode: FileDialog.OpenFile
        currentFolder: FilePicker.startFolder() // then wherever the user went last
        onAccepted: FilePicker.answer(host.finish(), selectedFile)
        onRejected: FilePicker.cancel(host.finish())
        onVisibleChanged: if (!visible) Qt.callLater(host.dropUnanswered) // qmllint disable type
    }
    FolderDialog {
        id: folderDialog
        objectName: "filePickerFolderDialog"
        parentWindow: host.Window.window
        currentFolder: FilePicker.startFolder()
        onAccepted: FilePicker.answer(host.finish(), selectedFolder)
        onRejected: FilePicker.cancel(host.finish())
        onVisibleChanged: if (!visible) Qt.callLater(host.dropUnanswered) // qmllint disable type
    }

    FilePickerDialog {
        id: ownPicker
        onChosen: (path) => FilePicker.choosePath(host.finish(), path)
        onCancelled: FilePicker.cancel(host.finish())
    }

    Connections {
        target: FilePicker
        function onPickRequested(request: int, kind: int) {
            host.request = request
            host.focusBefore = host.Window.activeFocusItem
            if (!FilePicker.usesDesktopDialog) {
                ownPicker.openFor(kind)
            } else if (kind === FilePicker.Folder) {
                folderDialog.open()
            } else {
                fileDialog.nameFilters = FilePicker.nameFilters(kind)
                fileDialog.open()
            }
        }
    }
}
