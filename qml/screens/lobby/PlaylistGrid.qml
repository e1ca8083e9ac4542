import QtQuick

// Cards in ceil(W / 450) columns, 16 px apart, 120 px high; takes the height of its content.
Flow {
    id: grid
    property var cards: []
    property var lobby
    property bool autofocusFirst: false
    signal select(var id, string url)
    signal edit(var card)
    signal remove(var card)

    readonly property real cellWidth: lobby ? lobby.cellWidth(width) : 0
    spacing: 16

    Repeater {
        model: grid.cards
        PlaylistCard {
            objectName: "playlistCard_" + modelData.id
            width: grid.cellWidth
            card: modelData
            autofocus: grid.autofocusFirst && index === 0
            onActivated: grid.select(modelData.id, modelData.url)
            onEditRequested: grid.edit(modelData)
            onRemoveRequested: grid.remove(modelData)
        }
    }
}
