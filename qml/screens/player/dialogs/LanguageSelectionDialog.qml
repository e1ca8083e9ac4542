import QtQuick
import QtQuick.Controls
import Viremo
import Viremo.Core

// The language dialog: the four languages; a choice switches and closes.
ModalDialog {
    id: dialog
    objectName: "languageSelectionDialog"

    required property IptvPlayerScreenState screenState
    readonly property RailDialogsController dialogs: dialog.screenState.railDialogs

    closePolicy: Popup.NoAutoClose
    visible: dialogs.isLanguageOpen
    width: 340
    // Opens on the language in use, so OK at once keeps it.
    onOpened: {
        let row = 0
        for (let i = 0; i < dialog.dialogs.languageOptions.length; ++i)
            if (dialog.dialogs.languageOptions[i].current)
                row = i
        if (rows.count > row)
            rows.itemAt(row).forceActiveFocus()
    }

    // The body is built with the dialog (it is small); its parts are reached by id.
    contentItem: FocusScope { // qmllint disable deferred-property-id
        implicitHeight: content.implicitHeight
        Keys.onEscapePressed: (event) => { dialog.dialogs.closeLanguageDialog(); event.accepted = true }
        Column {
            id: content
            width: parent.width
            spacing: 8
            Text { textFormat: Text.PlainText; text: IptvLocale.tr("sidebar_language"); color: Theme.white; font: Theme.titleLarge }
            // Qt 6.4's qmllint does not see this file's ids from inside a delegate; only this dialog builds them.
            // qmllint disable unqualified
            Repeater {
                id: rows
                model: dialog.dialogs.languageOptions
                FocusTile {
                    id: row
                    required property var modelData
                    objectName: "languageOption_" + modelData.code
                    width: content.width
                    height: 48
                    onActivated: dialog.dialogs.chooseLanguage(modelData.code)
                    TapHandler { onTapped: row.activated() }
                    Text {
                        textFormat: Text.PlainText
                        anchors.verticalCenter: parent.verticalCenter
                        x: 14
                        text: row.modelData.label
                        color: row.modelData.current ? Theme.focusTint : Theme.white
                        font.bold: row.modelData.current
                    }
                    Text {
                        textFormat: Text.PlainText
                        anchors.verticalCenter: parent.verticalCenter
                        anchors.right: parent.right
                        anchors.rightMargin: 14
                        visible: row.modelData.current
                        text: Icons.check
                        font.family: Icons.family
                        color: Theme.focusTint
                        font.bold: true
                    }
                }
            }
            // qmllint enable unqualified
            FocusTile {
                id: cancel
                anchors.right: parent.right
                width: 130; height: 44
                onActivated: dialog.dialogs.closeLanguageDialog()
                TapHandler { onTapped: cancel.activated() }
                Text { textFormat: Text.PlainText; anchors.centerIn: parent; text: IptvLocale.tr("parental_cancel"); color: Theme.white; font.bold: true }
            }
        }
    }
}
