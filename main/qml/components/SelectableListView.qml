import QtQuick 2.15
import QtQuick.Window 2.15

// The rows of a table as a keyboard user works them, the way a mouse user
// does: Tab gives the view the keys, the arrow keys choose the row above or
// below, and Tab goes on into the controls of the chosen row (its policy
// box, its button) and then past the table; Shift+Tab walks the same way
// back, through the view. The keys never choose a row by leaving or
// entering it, so an action on "the chosen row" acts on the row the user
// chose. The owner keeps the chosen row: it binds selectedRow and chooses on
// rowChosen(row), as a click does.
ListView {
    id: view

    property int selectedRow: -1
    // The view holds the keys itself, on its current row, rather than a
    // control of a row: its focus frame shows then only.
    readonly property bool holdsKeys: activeFocus && (Window.activeFocusItem === view
                                                      || Window.activeFocusItem === currentItem)
    // A control of a row held the keys last: the view is a focus scope,
    // which would hand them back to it, on whatever row, when Tab comes to
    // the view again.
    property Item lastControl: null
    signal rowChosen(int row)

    // The current row follows the chosen one, so the view scrolls to it.
    currentIndex: selectedRow
    activeFocusOnTab: true
    Keys.onUpPressed: if (selectedRow > 0) rowChosen(selectedRow - 1)
    Keys.onDownPressed: if (selectedRow + 1 < count) rowChosen(selectedRow + 1)

    // The row (its delegate) a control lies in; null for the view itself or
    // its header. The chosen row is the current item.
    function rowItemOf(item) {
        for (let inside = item; inside !== null && inside !== view; inside = inside.parent) {
            if (inside.parent === view.contentItem && inside !== view.headerItem)
                return inside
        }
        return null
    }

    function holds(item) {
        for (let inside = item; inside !== null; inside = inside.parent) {
            if (inside === view)
                return true
        }
        return false
    }

    function encloses(item) {
        for (let inside = view.parent; inside !== null; inside = inside.parent) {
            if (inside === item)
                return true
        }
        return false
    }

    // The controls of the chosen row that Tab stops at, in Tab order (the
    // order of the row's items, as Qt walks them).
    function chosenRowControls() {
        const controls = []
        const collect = function(item) {
            for (let i = 0; i < item.children.length; ++i) {
                const child = item.children[i]
                if (!child.visible || !child.enabled)
                    continue
                if (child.activeFocusOnTab)
                    controls.push(child)
                collect(child)
            }
        }
        if (currentItem !== null)
            collect(currentItem)
        return controls
    }

    function holdKeys(reason) {
        if (currentItem !== null)
            currentItem.forceActiveFocus(reason)
        else
            view.forceActiveFocus(reason)
    }

    // The first Tab stop outside the view, forward or back from it. The
    // view is a Tab stop itself, so the walk from it comes round.
    function leave(forward) {
        let item = view
        for (let step = 0; step < 10000; ++step) {
            item = item.nextItemInFocusChain(forward)
            if (item === null || item === view)
                return
            if (!holds(item)) {
                item.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
                return
            }
        }
    }

    function tab(forward) {
        const controls = chosenRowControls()
        const at = controls.indexOf(Window.activeFocusItem)
        if (forward) {
            if (at + 1 < controls.length)
                controls[at + 1].forceActiveFocus(Qt.TabFocusReason)
            else
                leave(true)
        } else if (at > 0) {
            controls[at - 1].forceActiveFocus(Qt.BacktabFocusReason)
        } else if (at === 0) {
            holdKeys(Qt.BacktabFocusReason)
        } else {
            leave(false)
        }
    }

    // Inside the view Tab follows the order above, before Qt's own walk,
    // which would go into the first row's controls and pass over the view
    // on the way back. Taken in the whole program, as the main window takes
    // Tab for its windows: a window's own Shortcut would need the focus on
    // it, which a display without a window manager gives to none; the keys
    // are this window's when it is active or no window of the program is.
    readonly property bool takesTab: activeFocus && (Window.active || Qt.application.state !== Qt.ApplicationActive)
    Shortcut {
        sequence: "Tab"
        context: Qt.ApplicationShortcut
        enabled: view.takesTab
        onActivated: view.tab(true)
    }
    Shortcut {
        sequence: "Shift+Tab"
        context: Qt.ApplicationShortcut
        enabled: view.takesTab
        onActivated: view.tab(false)
    }

    // A row chosen while a control of another row holds the keys (a click):
    // the view takes them on the chosen row.
    onCurrentItemChanged: {
        if (lastControl !== null && lastControl.activeFocus && rowItemOf(lastControl) !== currentItem)
            holdKeys(Qt.OtherFocusReason)
    }

    Window.onActiveFocusItemChanged: {
        const focused = Window.activeFocusItem
        if (!holds(focused)) {
            // Left for another control: the next Tab into the view finds the
            // view, not the control. Not while the keys are only parked on a
            // scope around the view (the screen disabled under the
            // preloader): they come back to the control afterwards.
            if (lastControl !== null && focused !== null && !encloses(focused)) {
                if (currentItem !== null)
                    currentItem.focus = true
                else
                    lastControl.focus = false
                lastControl = null
            }
            return
        }
        if (focused === view || focused === currentItem)
            return
        // Shift+Tab from past the table arrives at the last control of the
        // rows, on whatever row: it belongs on the chosen row's last one.
        const row = rowItemOf(focused)
        if (row !== null && row !== currentItem) {
            const controls = chosenRowControls()
            if (controls.length > 0)
                controls[controls.length - 1].forceActiveFocus(Qt.BacktabFocusReason)
            else
                holdKeys(Qt.BacktabFocusReason)
            return
        }
        lastControl = focused
    }
}
