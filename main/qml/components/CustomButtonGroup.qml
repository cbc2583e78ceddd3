import QtQuick 2.15

// Holds the selected radio button of a group, and finds a button's
// neighbours for the arrow keys. The keyboard focus sits on the chosen
// button: a choice made while another button of the group holds the keys (a
// click, or a screen filling in the saved choice after it took the focus)
// moves the focus along, so that its frame never marks an unchosen one.
QtObject {
    id: group

    property var selected: null

    onSelectedChanged: {
        if (selected === null || selected.activeFocus)
            return
        const members = shownMembers(selected)
        for (let i = 0; i < members.length; ++i) {
            if (members[i].activeFocus) {
                selected.forceActiveFocus(Qt.TabFocusReason)
                return
            }
        }
    }

    // The shown and enabled button of this group `step` places from
    // `button` in reading order (top to bottom, then left to right), or
    // null at either end.
    function neighbour(button, step) {
        const members = shownMembers(button)
        if (members.length === 0)
            return null
        const next = members[members.indexOf(button) + step]
        return next === undefined ? null : next
    }

    // The shown and enabled buttons of this group, `button` among them, in
    // reading order; none when `button` is hidden or disabled. They are
    // found along the focus chain, where a group's buttons are wherever the
    // screen puts them; it is walked only from a shown and enabled button,
    // which is in the chain: from an item out of it the walk would never
    // come back to its start.
    function shownMembers(button) {
        if (button === null || !button.visible || !button.enabled)
            return []
        const members = [button]
        let item = button
        for (let guard = 0; guard < 10000; ++guard) {
            item = item.nextItemInFocusChain(true)
            if (item === null || item === button)
                break
            if (item.radioGroup === group && members.indexOf(item) === -1)
                members.push(item)
        }
        members.sort(function(a, b) {
            const pa = a.mapToItem(null, 0, a.height / 2)
            const pb = b.mapToItem(null, 0, b.height / 2)
            return Math.abs(pa.y - pb.y) > 1 ? pa.y - pb.y : pa.x - pb.x
        })
        return members
    }
}
