import QtQuick
import QtQuick.Controls
import Viremo
import Viremo.Core

// Recordings and downloads: the tab pills, the filter field, the archived and scheduled
// recordings and the offline downloads, each with its empty texts and confirmations.
Item {
    id: ws
    objectName: "recordingsWorkspace"
    required property IptvPlayerScreenState screenState
    readonly property RecordingsController rec: screenState.recordings
    // The confirmation in progress (title, text and its two actions), read untyped.
    readonly property var confirmation: rec.confirmation
    readonly property bool narrow: screenState.viewWidth < 600

    function focusFirstTab() { firstTab.forceActiveFocus() }
    // Search mode opened from the rail: the filter takes the keys.
    Connections {
        target: ws.screenState
        function onFocusRequested(target: int, index: int, column: int) {
            if (target === PlayerFocus.SearchField && recordingsFilter.visible)
                recordingsFilter.forceActiveFocus()
        }
    }
    // Entering the workspace lists the recordings folder again.
    Component.onCompleted: { screenState.reportFocusable(PlayerFocus.RecordingsTab, true); rec.refreshArchived() }
    Component.onDestruction: screenState.reportFocusable(PlayerFocus.RecordingsTab, false)

    component Pill: Rectangle {
        id: pill
        property string label
        property bool chosen
        property color accent: Theme.accent
        signal activated()
        activeFocusOnTab: true
        width: pillText.width + 28; height: 34; radius: 17
        color: chosen ? accent : (activeFocus ? Theme.tint(accent, 0.2) : "transparent")
        border.width: activeFocus ? 1.5 : 0
        border.color: Theme.tint(Theme.white, 0.8)
        Text { id: pillText; textFormat: Text.PlainText; anchors.centerIn: parent; text: pill.label; color: pill.chosen || pill.activeFocus ? Theme.white : Theme.tint(Theme.white, 0.6) }
        Keys.onPressed: (event) => {
            if (!event.isAutoRepeat && (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Select)) {
                event.accepted = true; pill.activated()
            }
        }
        MouseArea { anchors.fill: parent; onClicked: pill.activated() }
    }

    component EmptyText: Column {
        id: empty
        property string title
        property string hint
        property string icon
        anchors.centerIn: parent
        spacing: 6
        Icon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: empty.icon
            size: 56
            color: Theme.tint(Theme.white, 0.25)
        }
        Item { width: 1; height: 6 }
        Text { textFormat: Text.PlainText; anchors.horizontalCenter: parent.horizontalCenter; text: parent.title; color: Theme.white; font.bold: true }
        Text { textFormat: Text.PlainText; anchors.horizontalCenter: parent.horizontalCenter; text: parent.hint; color: Theme.tint(Theme.white, 0.6); font.pixelSize: 12 }
    }

    Column {
        id: header
        x: 16; y: 12; width: parent.width - 32
        spacing: 8
        // Narrower than 600: the title over the pills; else one row, the pills at the right.
        Item {
            width: parent.width
            height: ws.narrow ? heading.height + 8 + tabs.height : Math.max(heading.height, tabs.height)
            Text {
                id: heading
                textFormat: Text.PlainText
                objectName: "recordingsTitle"
                anchors.verticalCenter: ws.narrow ? undefined : parent.verticalCenter
                text: ws.narrow ? "Grabaciones PVR" : "Grabaciones y Descargas"
                color: Theme.white; font.pixelSize: 20; font.bold: true
            }
            Row {
                id: tabs
                x: ws.narrow ? 0 : parent.width - width
                y: ws.narrow ? heading.height + 8 : (parent.height - height) / 2
                spacing: 8
                Pill { id: firstTab; objectName: "recordingsTab0"; label: ws.narrow ? "Grabaciones" : "Grabaciones PVR"; chosen: ws.rec.recordingsTab === 0; onActivated: ws.rec.recordingsTab = 0 }
                Pill { objectName: "recordingsTab1"; label: ws.narrow ? "Descargas" : "Descargas Offline"; chosen: ws.rec.recordingsTab === 1; onActivated: ws.rec.recordingsTab = 1 }
            }
        }
        TextField {
            id: recordingsFilter
            objectName: "recordingsFilter"
            visible: ws.screenState.liveList.isSearchVisible
            // Fades in from above when search opens.
            transform: Translate { id: filterSlide }
            onVisibleChanged: if (visible) filterFadeIn.restart()
            ParallelAnimation {
                id: filterFadeIn
                NumberAnimation { target: filterSlide; property: "y"; from: -20; to: 0; duration: 200 }
                NumberAnimation { target: recordingsFilter; property: "opacity"; from: 0; to: 1; duration: 200 }
            }
            width: parent.width; height: 38
            placeholderText: ws.rec.recordingsTab === 1 ? "Buscar descargas..." : "Buscar grabaciones..."
            text: ws.screenState.liveList.searchQuery
            onTextEdited: ws.screenState.liveList.setSearchText(text)
            // The channel filter's keys: the arrows leave the field at its ends.
            Keys.onPressed: (event) => { event.accepted = ArrowFocus.filterFieldKey(recordingsFilter, event.key) }
        }
        Row {
            visible: ws.rec.recordingsTab === 0
            spacing: 8
            Pill { objectName: "pvrSubTab0"; label: "Archivadas"; accent: Theme.guideIndigo; chosen: ws.rec.pvrSubTab === 0; onActivated: ws.rec.pvrSubTab = 0 }
            Pill { objectName: "pvrSubTab1"; label: "Programadas"; accent: Theme.guideIndigo; chosen: ws.rec.pvrSubTab === 1; onActivated: ws.rec.pvrSubTab = 1 }
        }
    }

    Item {
        anchors.top: header.bottom; anchors.topMargin: 12
        anchors.bottom: parent.bottom; width: parent.width

        BusyIndicator { anchors.centerIn: parent; running: ws.rec.isListingRecordings; visible: running }
        EmptyText {
            visible: ws.rec.recordingsTab === 0 && ws.rec.pvrSubTab === 0 && ws.rec.archived.count === 0 && !ws.rec.isListingRecordings
            title: "No tienes grabaciones locales todavía."
            icon: Icons.videoLibrary
            hint: "Inicia la grabación desde los controles del reproductor o la Guía de TV."
        }
        EmptyText {
            visible: ws.rec.recordingsTab === 0 && ws.rec.pvrSubTab === 1 && ws.rec.scheduled.count === 0
            title: "No hay grabaciones programadas."
            icon: Icons.schedule
            hint: "Puedes programar futuras grabaciones desde la Guía de TV (EPG)."
        }
        EmptyText {
            visible: ws.rec.recordingsTab === 1 && ws.rec.downloads.count === 0
            title: "No tienes películas o series descargadas todavía."
            icon: Icons.download
            hint: "Pulsa Descargar en la ficha de detalles de cualquier video."
        }
        ListView {
            objectName: "storedList"
            keyNavigationEnabled: false // arrows travel by geometry
            anchors.fill: parent
            clip: true
            spacing: 8
            model: ws.rec.recordingsTab === 1 ? ws.rec.downloads : (ws.rec.pvrSubTab === 1 ? ws.rec.scheduled : ws.rec.archived)
            // Qt 6.4's qmllint does not see this file's ids from inside a delegate.
            // qmllint disable unqualified
            // A row: its main area plays the entry; the round button at its right deletes it (or
            // cancels the schedule). Each is a focus stop of its own, side by side.
            delegate: Item {
                id: row
                required property int index
                required property var model
                x: 16; width: ListView.view.width - 32; height: 64
                readonly property bool scheduled: ws.rec.recordingsTab === 0 && ws.rec.pvrSubTab === 1
                readonly property bool download: ws.rec.recordingsTab === 1
                // Who the row is across a rebuilt list (a delete, a new listing, a return from the player).
                readonly property string entryKey: row.scheduled ? String(row.model.id) : String(row.model.path)
                function play() {
                    if (download) ws.rec.playDownload(index)
                    else if (!scheduled) ws.rec.playRecording(index)
                }
                function remove() {
                    if (download) ws.rec.askDeleteDownload(index)
                    else if (scheduled) ws.rec.askCancelSchedule(index)
                    else ws.rec.askDeleteRecording(index)
                }
                // A running schedule, or the file the recorder is still writing: the red dot.
                readonly property bool recordingNow: row.scheduled ? row.model.isLive === true
                                                                   : !row.download && row.model.isRecording === true
                FocusTile {
                    id: main
                    objectName: "storedRow_" + row.index
                    focusKey: "stored:" + row.entryKey
                    width: parent.width - 48; height: parent.height
                    drawFocusLook: false
                    Rectangle {
                        anchors.fill: parent; radius: 10
                        color: main.focused ? Theme.tint(Theme.white, 0.12) : Theme.tint(Theme.white, 0.04)
                        border.width: main.focused ? 2 : 0
                        border.color: Theme.accent
                    }
                    Item { // at the left: play icon, live dot or clock, or the download's thumbnail
                        id: lead
                        x: 10; anchors.verticalCenter: parent.verticalCenter
                        width: 44; height: 44
                        Icon {
                            objectName: "storedRowPlayIcon"
                            visible: !row.scheduled && !row.download && !row.recordingNow
                            anchors.centerIn: parent
                            name: Icons.playCircle
                            size: 32
                            color: Theme.accent
                        }
                        Rectangle { // the live dot: a running schedule, or the recording still being written
                            objectName: "storedRowLiveDot"
                            visible: row.recordingNow
                            anchors.centerIn: parent; width: 12; height: 12; radius: 6; color: Theme.danger
                        }
                        Icon {
                            objectName: "storedRowClock"
                            visible: row.scheduled && row.model.isLive !== true
                            anchors.centerIn: parent
                            name: Icons.schedule
                            size: 26
                            color: Theme.guideIndigo
                        }
                        Rectangle { // the download's 44 px thumbnail, or a film icon on a dark square
                            objectName: "storedRowThumbnail"
                            visible: row.download
                            anchors.fill: parent
                            radius: 8
                            color: Theme.slate
                            clip: true
                            Image {
                                id: thumbnail
                                anchors.fill: parent
                                source: row.download ? (row.model.logoUrl ?? "") : ""
                                fillMode: Image.PreserveAspectCrop
                                asynchronous: true
                                visible: status === Image.Ready
                            }
                            Icon {
                                visible: !thumbnail.visible
                                anchors.centerIn: parent
                                name: Icons.movie
                                size: 22
                                color: Theme.tint(Theme.white, 0.45)
                            }
                        }
                    }
                    Column {
                        anchors.left: lead.right; anchors.leftMargin: 12
                        anchors.verticalCenter: parent.verticalCenter
                        Text { textFormat: Text.PlainText; text: row.scheduled ? row.model.programTitle : row.model.name; color: Theme.white; font.bold: true }
                        Text {
                            textFormat: Text.PlainText
                            color: Theme.tint(Theme.white, 0.6); font.pixelSize: 12
                            text: row.scheduled ? row.model.timeText
                                  : row.download ? "Offline • " + row.model.sizeText
                                  : (row.recordingNow ? "Grabando  •  " : "") + row.model.dateText + "  •  " + row.model.sizeText
                        }
                    }
                    MouseArea { anchors.fill: parent; onClicked: row.play() }
                    keyHandler: function (event) {
                        if (event.key === Qt.Key_Delete) {
                            row.remove()
                            return true
                        }
                        if (FocusKeys.isActivationKey(event.key)) {
                            row.play()
                            return true
                        }
                        return false
                    }
                }
                FocusTile {
                    id: removeButton
                    objectName: "storedRemove_" + row.index
                    focusKey: "remove:" + row.entryKey
                    anchors.right: parent.right; anchors.verticalCenter: parent.verticalCenter
                    width: 40; height: 40; radius: 20
                    drawFocusLook: false
                    onActivated: row.remove()
                    // The last stop of the row: Right goes no further (not up to the tab pills).
                    keyHandler: function (event) { return event.key === Qt.Key_Right || removeButton.defaultKeyHandler(event) }
                    Rectangle {
                        anchors.fill: parent; radius: 20
                        color: Theme.tint(Theme.danger, removeButton.focused ? 0.3 : 0.15)
                        border.width: removeButton.focused ? 2 : 0
                        border.color: Theme.danger
                    }
                    Icon { anchors.centerIn: parent; name: Icons.close; color: Theme.danger; size: 18 }
                    MouseArea { anchors.fill: parent; onClicked: row.remove() }
                    HoverHandler { id: deleteHover }
                    ToolTip.visible: row.scheduled && deleteHover.hovered
                    ToolTip.text: "Cancelar Programación"
                }
            }
            // qmllint enable unqualified
        }
    }

    ModalDialog {
        objectName: "storedConfirmation"
        visible: ws.confirmation.title !== undefined
        title: ws.confirmation.title ?? ""
        onClosed: ws.rec.answerConfirmation(false)
        // Every answer here deletes or cancels something: the dialog opens on the safe one.
        openingFocus: storedConfirmationCancel
        contentItem: Text { textFormat: Text.PlainText; text: ws.confirmation.text ?? ""; color: Theme.white; wrapMode: Text.Wrap }
        footer: DialogButtonBox {
            Button { id: storedConfirmationCancel; objectName: "storedConfirmationCancel"; text: ws.confirmation.cancel ?? ""; flat: true; onClicked: ws.rec.answerConfirmation(false) }
            // Every confirmation here deletes or cancels: its action is red.
            Button { objectName: "storedConfirmationAccept"; text: ws.confirmation.confirm ?? ""; highlighted: true; palette.button: Theme.danger; onClicked: ws.rec.answerConfirmation(true) }
        }
    }
}
