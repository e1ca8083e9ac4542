import QtQuick
import QtQuick.Controls
import Viremo
import Viremo.Core

// The programme dialog: title, times and description, "Ver Canal", at most one record button
// (from the guide's rule for this programme, read again after each action) and "Cerrar". No
// button takes focus by itself; Back closes it.
ModalDialog {
    id: dialog
    objectName: "programmeDialog"

    required property GuideController guide
    readonly property int recordButton: dialog.guide.dialogRecordButton

    closePolicy: Popup.CloseOnPressOutside
    visible: dialog.guide.isProgramDialogOpen
    width: Math.min(460, parent ? parent.width - 40 : 460)
    height: Math.min(implicitHeight, parent ? parent.height - 40 : implicitHeight)
    // No button takes focus by itself, not even the one that had it when the dialog last closed.
    onOpened: dialog.contentItem.forceActiveFocus()
    onClosed: dialog.guide.programDialogClosed()

    // The body is built with the dialog (it is small); its parts are reached by id.
    contentItem: Flickable { // qmllint disable deferred-property-id
        implicitHeight: content.implicitHeight
        contentHeight: content.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        Column {
            id: content
            width: parent.width
            spacing: 14

            Row { // title line: logo and channel name
                width: parent.width
                spacing: 10
                Rectangle {
                    id: logoBox
                    width: 32; height: 32; radius: 6
                    color: Theme.tint(Theme.white, 0.06)
                    Image {
                        id: logoImage
                        anchors.fill: parent
                        anchors.margins: 2
                        source: dialog.guide.dialogChannelLogo
                        fillMode: Image.PreserveAspectFit
                        asynchronous: true
                        sourceSize.width: 64
                        sourceSize.height: 64
                    }
                    Text {
                        textFormat: Text.PlainText
                        anchors.centerIn: parent
                        visible: dialog.guide.dialogChannelLogo === "" || logoImage.status === Image.Error
                        text: Icons.tv
                        color: Theme.textSecondary
                        font.family: Icons.family
                        font.pixelSize: 18
                    }
                }
                Text {
                    textFormat: Text.PlainText
                    objectName: "programmeDialogChannel"
                    width: parent.width - logoBox.width - 10
                    anchors.verticalCenter: parent.verticalCenter
                    text: dialog.guide.dialogChannelName
                    color: Theme.white
                    font: Theme.titleLarge
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
            Text {
                textFormat: Text.PlainText
                objectName: "programmeDialogTitle"
                width: parent.width
                text: dialog.guide.dialogTitle
                color: Theme.gold
                font.family: Theme.bodyFamily
                font.pixelSize: 18
                font.bold: true
                wrapMode: Text.Wrap
            }
            Row {
                spacing: 8
                Icon { name: Icons.schedule; color: Theme.textSecondary; size: 16 }
                Text {
                    textFormat: Text.PlainText
                    objectName: "programmeDialogTime"
                    text: dialog.guide.dialogTime
                    color: Theme.textSecondary
                    font: Theme.bodyMedium
                }
            }
            Text {
                textFormat: Text.PlainText
                objectName: "programmeDialogDescription"
                width: parent.width
                text: dialog.guide.dialogDescription
                color: Theme.tint(Theme.white, 0.8)
                font: Theme.bodyMedium
                wrapMode: Text.Wrap
            }

            GuideDialogButton {
                objectName: "programmeDialogWatch"
                label: "Ver Canal"
                glyph: Icons.play
                colour: Theme.focusTint
                onActivated: dialog.guide.dialogWatch()
            }
            GuideDialogButton {
                objectName: "programmeDialogRecord"
                visible: dialog.recordButton !== GuideKinds.None
                keepsColour: true
                label: dialog.recordButton === GuideKinds.RecordNow ? "Grabar Ahora"
                     : dialog.recordButton === GuideKinds.StopRecording ? "Detener Grabación"
                     : dialog.recordButton === GuideKinds.Schedule ? "Programar Grabación"
                     : dialog.recordButton === GuideKinds.CancelSchedule ? "Cancelar Grabación" : ""
                glyph: dialog.recordButton === GuideKinds.RecordNow ? Icons.record
                     : dialog.recordButton === GuideKinds.StopRecording ? Icons.stop
                     : dialog.recordButton === GuideKinds.Schedule ? Icons.notifications : Icons.block
                colour: dialog.recordButton === GuideKinds.RecordNow ? Theme.redAccent
                      : dialog.recordButton === GuideKinds.Schedule ? Theme.guideIndigo : Theme.danger
                outlined: dialog.recordButton === GuideKinds.CancelSchedule
                onActivated: dialog.guide.dialogRecordAction()
            }
            GuideDialogButton {
                objectName: "programmeDialogClose"
                label: "Cerrar"
                colour: Theme.tint(Theme.white, 0.6)
                outlined: true
                onActivated: dialog.close()
            }
        }
    }
}
