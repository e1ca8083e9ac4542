import QtQuick
import QtQuick.Controls
import Viremo
import Viremo.Core

// A cast step in progress: a spinner above its message. Neither taps nor Back close it;
// the step that opened it does.
ModalDialog {
    id: dialog
    objectName: "castStatusDialog"

    required property IptvPlayerScreenState screenState

    closePolicy: Popup.NoAutoClose
    visible: screenState.casting.statusText !== ""
    width: 320

    // The body is built with the dialog (it is small); its parts are reached by id.
    contentItem: FocusScope { // qmllint disable deferred-property-id
        implicitHeight: content.implicitHeight
        Keys.onEscapePressed: (event) => { event.accepted = true }
        Column {
            id: content
            width: parent.width
            spacing: 14
            BusyIndicator { anchors.horizontalCenter: parent.horizontalCenter; running: dialog.visible }
            Text {
                textFormat: Text.PlainText
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: dialog.screenState.casting.statusText
                color: Theme.white
            }
        }
    }
}
