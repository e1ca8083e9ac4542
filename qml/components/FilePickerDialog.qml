import QtQuick
import QtQuick.Controls
import Viremo
import Viremo.Core

// The app's own file and folder picker, shown where no desktop chooser answers. Arrows walk
// the entries (sub-folders first, then the files of the kind asked for), Enter opens a folder
// or chooses a file, Back goes up one folder (at the top it closes the picker), and when a
// folder is picked "Elegir esta carpeta" chooses the folder shown. Opens where it was left.
Popup {
    id: picker
    objectName: "filePickerDialog"

    property int kind: FilePicker.Video
    readonly property bool pickingFolder: picker.kind === FilePicker.Folder
    signal chosen(string path)
    signal cancelled()

    property bool answered: false

    function openFor(kind: int) {
        picker.kind = kind
        picker.answered = false
        // The folder of the last time, listed again (its content may have changed).
        entries.open(entries.folder)
        picker.open()
    }
    function choose(path: string) {
        picker.answered = true
        picker.close()
        picker.chosen(path)
    }
    function activate(row: int) {
        if (entries.isFolderAt(row))
            entries.open(entries.pathAt(row))
        else
            picker.choose(entries.pathAt(row))
    }
    // After a listing: focus on the folder just left, else the first entry, else a button.
    function focusAfterListing() {
        if (!picker.opened && !picker.visible)
            return
        if (entries.count > 0) {
            const row = Math.max(0, entries.cameFromRow)
            list.positionViewAtIndex(row, ListView.Contain)
            list.forceLayout()
            const item = list.itemAtIndex(row)
            if (item) {
                item.forceActiveFocus()
                return
            }
        }
        if (picker.pickingFolder && chooseFolder.enabled)
            chooseFolder.forceActiveFocus()
        else
            cancel.forceActiveFocus()
    }

    readonly property string kindIcon: picker.kind === FilePicker.Audio ? Icons.musicNote
                                       : picker.kind === FilePicker.Image ? Icons.image
                                       : picker.kind === FilePicker.Folder ? Icons.folderOpen : Icons.movie

    anchors.centerIn: parent
    width: Math.min(720, parent ? parent.width - 48 : 720)
    height: Math.min(620, parent ? parent.height - 48 : 620)
    modal: true
    focus: true
    // Back is answered by the content (one folder up) before it closes the picker.
    closePolicy: Popup.CloseOnPressOutside
    padding: 24
    onOpened: if (!entries.isLoading) picker.focusAfterListing()
    onClosed: if (!picker.answered) picker.cancelled()

    FolderEntriesModel {
        id: entries
        kind: picker.kind
        onListingChanged: if (!entries.isLoading) Qt.callLater(picker.focusAfterListing) // qmllint disable type
    }

    // The body is built with the picker; its parts are reached by id.
    contentItem: FocusScope { // qmllint disable deferred-property-id
        Keys.onPressed: (event) => {
            if ((event.key === Qt.Key_Escape || event.key === Qt.Key_Back) && entries.goUp())
                event.accepted = true
        }

        Row {
            id: heading
            spacing: 12
            Icon { anchors.verticalCenter: parent.verticalCenter; name: picker.kindIcon; color: Theme.accent; size: 26 }
            Text {
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                text: picker.kind === FilePicker.Audio ? "Elegir música"
                      : picker.kind === FilePicker.Image ? "Elegir imagen"
                      : picker.pickingFolder ? "Elegir carpeta" : "Elegir vídeo"
                color: Theme.white
                font: Theme.titleLarge
            }
        }

        // Where the picker is: a button one folder up and the whole path of the folder shown.
        Rectangle {
            id: whereBar
            anchors { left: parent.left; right: parent.right; top: heading.bottom; topMargin: 16 }
            height: 48
            radius: 12
            color: Theme.tint(Theme.white, 0.05)
            FocusTile {
                id: up
                objectName: "pickerUp"
                x: 2; y: 2
                width: 44; height: 44
                enabled: entries.canGoUp
                opacity: enabled ? 1 : 0.4
                onActivated: entries.goUp()
                TapHandler { onTapped: up.activated() }
                Icon { anchors.centerIn: parent; name: Icons.arrowUpward; size: 22 }
            }
            Text {
                objectName: "pickerFolderPath"
                anchors { left: up.right; leftMargin: 12; right: parent.right; rightMargin: 14; verticalCenter: parent.verticalCenter }
                text: entries.folder
                textFormat: Text.PlainText
                elide: Text.ElideMiddle
                color: Theme.tint(Theme.white, 0.8)
                font: Theme.bodyMedium
            }
        }

        ListView {
            id: list
            objectName: "pickerEntries"
            anchors { left: parent.left; right: parent.right; top: whereBar.bottom; topMargin: 12; bottom: footer.top; bottomMargin: 12 }
            clip: true
            spacing: 4
            keyNavigationEnabled: false // arrows travel by geometry, on to the buttons below
            boundsBehavior: Flickable.StopAtBounds
            model: entries
            // Qt 6.4's qmllint does not see this file's ids from inside a delegate.
            // qmllint disable unqualified
            delegate: FocusTile {
                id: entry
                required property int index
                required property string name
                required property string path
                required property bool isFolder
                objectName: "pickerEntry_" + entry.index
                focusKey: entry.path
                width: ListView.view.width
                height: 48
                onActivated: picker.activate(entry.index)
                TapHandler {
                    onTapped: {
                        entry.forceActiveFocus()
                        picker.activate(entry.index)
                    }
                }
                Icon {
                    id: entryIcon
                    x: 14
                    anchors.verticalCenter: parent.verticalCenter
                    name: entry.isFolder ? Icons.folder : picker.kindIcon
                    size: 24
                    color: entry.isFolder ? Theme.gold : Theme.tint(Theme.white, 0.75)
                }
                Text {
                    anchors { left: entryIcon.right; leftMargin: 12; right: chevron.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
                    text: entry.name
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: Theme.white
                    font.family: Theme.bodyFamily
                    font.pixelSize: 15
                    font.bold: entry.focused
                }
                Icon {
                    id: chevron
                    anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
                    visible: entry.isFolder
                    name: Icons.chevronRight
                    size: 22
                    color: Theme.tint(Theme.white, 0.5)
                }
            }
            // qmllint enable unqualified
        }

        BusyIndicator {
            anchors.centerIn: list
            running: entries.isLoading
            visible: running
        }
        Text {
            textFormat: Text.PlainText
            objectName: "pickerEmptyText"
            anchors.centerIn: list
            width: list.width - 48
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            visible: !entries.isLoading && entries.count === 0
            text: entries.isUnreadable ? "No se puede abrir esta carpeta."
                  : picker.kind === FilePicker.Audio ? "No hay música en esta carpeta."
                  : picker.kind === FilePicker.Image ? "No hay imágenes en esta carpeta."
                  : picker.pickingFolder ? "Esta carpeta no tiene subcarpetas." : "No hay vídeos en esta carpeta."
            color: entries.isUnreadable ? Theme.danger : Theme.textSecondary
            font: Theme.bodyMedium
        }

        // The keys in a line, then the buttons, sized to their labels.
        Item {
            id: footer
            anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
            height: 48
            Text {
                textFormat: Text.PlainText
                anchors { left: parent.left; right: buttons.left; rightMargin: 12; verticalCenter: parent.verticalCenter }
                text: picker.pickingFolder ? "Intro abre una carpeta · Atrás sube una carpeta"
                                           : "Intro abre o elige · Atrás sube una carpeta"
                elide: Text.ElideRight
                color: Theme.tint(Theme.white, 0.45)
                font.family: Theme.bodyFamily
                font.pixelSize: 12
            }
            Row {
                id: buttons
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                spacing: 12
                FocusTile {
                    id: chooseFolder
                    objectName: "pickerChooseFolder"
                    visible: picker.pickingFolder
                    enabled: !entries.isLoading && !entries.isUnreadable
                    opacity: enabled ? 1 : 0.5
                    width: chooseContent.implicitWidth + 40
                    height: 44
                    baseColor: Theme.accent
                    onActivated: picker.choose(entries.folder)
                    TapHandler { onTapped: chooseFolder.activated() }
                    Row {
                        id: chooseContent
                        anchors.centerIn: parent
                        spacing: 8
                        Icon { anchors.verticalCenter: parent.verticalCenter; name: Icons.check; size: 20 }
                        Text { textFormat: Text.PlainText; anchors.verticalCenter: parent.verticalCenter; text: "Elegir esta carpeta"; color: Theme.white; font.bold: true }
                    }
                }
                FocusTile {
                    id: cancel
                    objectName: "pickerCancel"
                    width: cancelLabel.implicitWidth + 40
                    height: 44
                    onActivated: picker.close()
                    TapHandler { onTapped: cancel.activated() }
                    Text { id: cancelLabel; textFormat: Text.PlainText; anchors.centerIn: parent; text: "Cancelar"; color: Theme.white; font.bold: true }
                }
            }
        }
    }
}
