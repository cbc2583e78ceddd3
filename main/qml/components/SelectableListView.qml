import QtQuick 2.15
import QtQuick.Window 2.15

// The rows of a table as a keyboard user works them, the way a mouse user
// does: Tab gives the view the keys, the arrow keys choose the row above or
// below, and a control of a row (its policy box, its button) that takes the
// keys chooses its row, so that an action on "the chosen row" acts on the row
// the keys are in and not on one chosen before. The owner keeps the chosen
// row: it binds selectedRow and chooses on rowChosen(row), as a click does.
ListView {
    id: view

    property int selectedRow: -1
    // The view holds the keys itself, on its current row, rather than a
    // control of a row: its focus frame shows then only.
    readonly property bool holdsKeys: activeFocus && (Window.activeFocusItem === view
                                                      || Window.activeFocusItem === currentItem)
    signal rowChosen(int row)

    // The current row follows the chosen one, so the view scrolls to it.
    currentIndex: selectedRow
    activeFocusOnTab: true
    Keys.onUpPressed: if (selectedRow > 0) rowChosen(selectedRow - 1)
    Keys.onDownPressed: if (selectedRow + 1 < count) rowChosen(selectedRow + 1)

    // The row a control lies in; -1 for the view itself or its header.
    function rowOf(item) {
        for (let inside = item; inside !== null && inside !== view; inside = inside.parent) {
            if (inside.parent === view.contentItem && inside !== view.headerItem)
                return view.indexAt(inside.x + inside.width / 2, inside.y + inside.height / 2)
        }
        return -1
    }

    Window.onActiveFocusItemChanged: {
        const row = rowOf(Window.activeFocusItem)
        if (row >= 0 && row !== selectedRow)
            rowChosen(row)
    }
}
