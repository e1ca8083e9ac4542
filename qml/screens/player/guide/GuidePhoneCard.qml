import QtQuick
import Viremo
import Viremo.Core

// One channel's card in the phone guide list: header line (logo, name, play button, arrow),
// the current programme with its progress, the "Siguiente: " line and, expanded, every
// programme of the channel in a list of its own (at most 200 px high).
Rectangle {
    id: card

    required property GuideController guide
    required property int index
    required property string name
    required property string logo
    required property bool expanded
    required property string currentTitle
    required property string currentTime
    required property real progress
    required property string nextLine
    required property int programmeCount
    // The model's row: the whole list is read from it only while expanded.
    required property var model

    objectName: "guideCard_" + card.index
    // Focus on the card's first stop (its header), for the guide's own focus requests.
    function focusHeader() { toggle.forceActiveFocus() }
    height: content.implicitHeight + 24
    radius: 12
    color: Theme.chrome
    border.color: Theme.tint(Theme.white, 0.08)

    Column {
        id: content
        x: 12
        y: 12
        width: parent.width - 24
        spacing: 8

        Item { // the header line
            objectName: "guideCardHeader_" + card.index
            width: parent.width
            height: 40
            TapHandler { onTapped: card.guide.toggleExpanded(card.index) }
            FocusTile { // logo and name: a focus stop that opens and closes the programme list
                id: toggle
                objectName: "guideCardToggle_" + card.index
                focusKey: "guideCard:" + card.name
                x: -4; y: -4
                width: play.x - 2; height: parent.height + 8
                radius: 10
                baseColor: Theme.transparent
                onActivated: card.guide.toggleExpanded(card.index)
            }
            Rectangle {
                id: logoBox
                width: 40; height: 40; radius: 8
                color: Theme.tint(Theme.white, 0.06)
                Image {
                    id: logoImage
                    anchors.fill: parent
                    anchors.margins: 3
                    source: card.logo
                    fillMode: Image.PreserveAspectFit
                    asynchronous: true
                    sourceSize.width: 80
                    sourceSize.height: 80
                }
                Text {
                    textFormat: Text.PlainText
                    anchors.centerIn: parent
                    visible: card.logo === "" || logoImage.status === Image.Error
                    text: Icons.tv
                    color: Theme.textSecondary
                    font.family: Icons.family
                    font.pixelSize: 20
                }
            }
            Text {
                textFormat: Text.PlainText
                anchors { left: logoBox.right; leftMargin: 10; right: play.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
                text: card.name
                color: Theme.white
                font.family: Theme.bodyFamily
                font.pixelSize: 15
                font.bold: true
                elide: Text.ElideRight
            }
            FocusTile {
                id: play
                objectName: "guideCardPlay_" + card.index
                focusKey: "guideCardPlay:" + card.name
                anchors { right: arrow.left; rightMargin: 6; verticalCenter: parent.verticalCenter }
                width: 36; height: 36; radius: 18
                drawFocusLook: false
                onActivated: card.guide.playFromList(card.index)
                Rectangle {
                    anchors.fill: parent; radius: 18
                    color: Theme.accent
                    border.width: play.focused ? 3 : 0
                    border.color: Theme.white
                }
                Icon { anchors.centerIn: parent; name: Icons.play; color: Theme.white; size: 18 }
                TapHandler { onTapped: card.guide.playFromList(card.index) }
            }
            Text {
                id: arrow
                textFormat: Text.PlainText
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                width: 24
                horizontalAlignment: Text.AlignHCenter
                text: card.expanded ? Icons.expandLess : Icons.expandMore
                color: Theme.textSecondary
                font.family: Icons.family
                font.pixelSize: 18
            }
        }

        Text {
            textFormat: Text.PlainText
            visible: card.currentTitle === ""
            text: "Sin programación detallada activa."
            color: Theme.textSecondary
            font.family: Theme.bodyFamily
            font.pixelSize: 13
            font.italic: true
        }
        Item {
            visible: card.currentTitle !== ""
            width: parent.width
            height: 20
            Text {
                textFormat: Text.PlainText
                anchors { left: parent.left; right: currentTime.left; rightMargin: 8 }
                text: card.currentTitle
                color: Theme.gold
                font.family: Theme.bodyFamily
                font.pixelSize: 14
                font.bold: true
                elide: Text.ElideRight
            }
            Text {
                id: currentTime
                textFormat: Text.PlainText
                anchors.right: parent.right
                text: card.currentTime
                color: Theme.textSecondary
                font.family: Theme.bodyFamily
                font.pixelSize: 12
            }
        }
        Rectangle { // progress of the current programme
            objectName: "guideCardProgress_" + card.index
            visible: card.currentTitle !== ""
            width: parent.width
            height: 4
            radius: 2
            color: Theme.tint(Theme.white, 0.1)
            Rectangle { width: parent.width * card.progress; height: parent.height; radius: 2; color: Theme.accent }
        }
        Text {
            textFormat: Text.PlainText
            visible: card.nextLine !== ""
            width: parent.width
            text: card.nextLine
            color: Theme.textSecondary
            font.family: Theme.bodyFamily
            font.pixelSize: 12
            elide: Text.ElideRight
            maximumLineCount: 1
        }

        Loader { // the whole list, only while expanded
            width: parent.width
            active: card.expanded && card.programmeCount > 0
            visible: active
            // Qt 6.4's qmllint does not see this file's ids from inside an inline component.
            // qmllint disable unqualified
            sourceComponent: Column {
                spacing: 6
                Rectangle { width: parent.width; height: 1; color: Theme.tint(Theme.white, 0.1) }
                ListView {
                    id: inner
                    objectName: "guideCardProgrammes_" + card.index
                    width: parent.width
                    height: Math.min(200, inner.contentHeight)
                    clip: true
                    keyNavigationEnabled: false // arrows travel by geometry
                    model: card.model.programmes
                    // A programme: a focus stop that opens its dialog.
                    delegate: FocusTile {
                        id: entry
                        required property int index
                        required property var modelData
                        readonly property bool running: entry.modelData.state === "running"
                        objectName: "guideCardProgramme_" + card.index + "_" + entry.index
                        focusKey: "guideProgramme:" + card.name + ":" + entry.index
                        width: inner.width
                        height: 44
                        baseColor: Theme.transparent
                        onActivated: card.guide.openListProgramDialog(card.index, entry.index)
                        TapHandler { onTapped: card.guide.openListProgramDialog(card.index, entry.index) }
                        Column {
                            anchors { left: parent.left; right: time.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
                            Text {
                                textFormat: Text.PlainText
                                width: parent.width
                                text: entry.modelData.title
                                color: entry.running ? Theme.gold : entry.modelData.state === "future" ? Theme.tint(Theme.white, 0.85)
                                                                                                      : Theme.tint(Theme.white, 0.4)
                                font.family: Theme.bodyFamily
                                font.pixelSize: 13
                                font.bold: entry.running
                                elide: Text.ElideRight
                            }
                            Text {
                                textFormat: Text.PlainText
                                visible: entry.modelData.description !== ""
                                width: parent.width
                                text: entry.modelData.description
                                color: Theme.textSecondary
                                font.family: Theme.bodyFamily
                                font.pixelSize: 11
                                elide: Text.ElideRight
                                maximumLineCount: 1
                            }
                        }
                        Text {
                            id: time
                            textFormat: Text.PlainText
                            anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                            text: entry.modelData.time
                            color: entry.running ? Theme.accent : Theme.textSecondary
                            font.family: Theme.bodyFamily
                            font.pixelSize: 11
                        }
                    }
                }
            }
            // qmllint enable unqualified
        }
    }
}
