import QtQuick

// The guide's focus keys: the cells now built, by key (the channel name and the row index, so
// two channels of one name never share an entry). A cell leaves its map when it goes. When the
// minute's refresh remakes or shifts a row's cells, the cell that now shows the focused
// programme takes the focus back.
QtObject {
    id: keys

    // Whether focus is inside the grid (a cell made again only takes back what the grid had).
    property bool scopeHasFocus: false
    property var channelNodes: ({})
    property var programmeNodes: ({})
    property int count: 0
    // The key that last took focus, and the key of the cell holding focus now ("" when none).
    property string lastFocusedKey: ""
    property string focusedNodeKey: ""
    // The cell holding focus went away with focus on it (its row was made again): the cell made
    // for its key takes focus back, wherever focus fell meanwhile.
    property bool focusLeftWithNode: false

    function registerNode(channel: bool, key: string, node: Item) {
        const map = channel ? keys.channelNodes : keys.programmeNodes
        if (map[key] === undefined)
            ++keys.count
        map[key] = node
        if (node.activeFocus) {
            keys.focusedNodeKey = key
            // The focused cell now shows another programme: the one that shows its own takes focus.
            const own = map[keys.lastFocusedKey]
            if (key !== keys.lastFocusedKey && own && own !== node)
                own.forceActiveFocus()
        } else if (key === keys.lastFocusedKey && keys.focusedNodeKey !== key && (keys.scopeHasFocus || keys.focusLeftWithNode)) {
            node.forceActiveFocus()
        }
    }
    function unregisterNode(channel: bool, key: string, node: Item) {
        const map = channel ? keys.channelNodes : keys.programmeNodes
        if (key.length === 0 || map[key] !== node)
            return
        if (key === keys.focusedNodeKey) {
            // A cell that goes tells no focus change: it no longer holds focus from here.
            keys.focusLeftWithNode = true
            keys.focusedNodeKey = ""
        }
        delete map[key]
        --keys.count
    }
    function nodeFocusChanged(key: string, focused: bool) {
        if (focused) {
            keys.focusLeftWithNode = false
            keys.lastFocusedKey = key
            keys.focusedNodeKey = key
        } else if (keys.focusedNodeKey === key) {
            keys.focusedNodeKey = ""
        }
    }
}
