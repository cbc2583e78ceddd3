import QtQuick 2.15
import QtQuick.Window 2.15
import QtTest 1.15
import "qrc:/qml/components"

// The rows of a table by keys: the view takes Tab, the arrows choose the row
// above or below within the table, Tab goes on into the chosen row's
// controls and past the table, and Shift+Tab walks back the same way
// through the view. No key on the way chooses another row. The owner keeps
// the chosen row, as the screens do.
Item {
    width: 400
    height: 300

    property int chosen: 0

    CustomButton {
        id: before
        objectName: "before"
        text: "before"
    }

    // The screen's layout, disabled under the preloader.
    Item {
        id: layout
        anchors.fill: parent

    SelectableListView {
        id: view
        objectName: "view"
        y: 50
        width: 300
        height: 200
        model: 3
        selectedRow: chosen
        onRowChosen: function(row) { chosen = row }
        delegate: Rectangle {
            objectName: "row" + index
            width: view.width
            height: 40
            Row {
                CustomButton {
                    objectName: "rowButton" + index
                    height: 30
                    text: "row " + index
                }
                CustomButton {
                    objectName: "rowOther" + index
                    height: 30
                    text: "other " + index
                }
            }
        }
    }

    }

    CustomButton {
        id: after
        objectName: "after"
        y: 260
        text: "after"
    }

    TestCase {
        name: "SelectableListView"
        when: windowShown

        function init() {
            chosen = 0
            before.forceActiveFocus()
        }

        // Who holds the keys: the view (on its chosen row) or a control's name.
        function holder() {
            if (view.holdsKeys)
                return "view"
            const item = view.Window.activeFocusItem
            return item === null ? "none" : item.objectName
        }

        function test_tabGivesTheViewTheKeys() {
            keyClick(Qt.Key_Tab)
            verify(view.activeFocus)
            verify(view.holdsKeys)
            compare(chosen, 0)
        }

        // Each key from the row chosen before it, the chosen row after it.
        function test_arrowsChooseTheRowAboveOrBelow_data() {
            return [
                { tag: "down", from: 0, key: Qt.Key_Down, row: 1 },
                { tag: "down at the last row", from: 2, key: Qt.Key_Down, row: 2 },
                { tag: "up", from: 2, key: Qt.Key_Up, row: 1 },
                { tag: "up at the first row", from: 0, key: Qt.Key_Up, row: 0 }
            ]
        }

        function test_arrowsChooseTheRowAboveOrBelow(data) {
            chosen = data.from
            view.forceActiveFocus()
            keyClick(data.key)
            compare(chosen, data.row)
            compare(view.currentIndex, data.row)
        }

        // The second row chosen by Down; each Tab or Shift+Tab names who
        // holds the keys after it, and the second row stays chosen all along.
        function test_tabWalksTheChosenRowBothWays_data() {
            return [
                { tag: "forth", modifiers: Qt.NoModifier, start: before,
                  stops: ["view", "rowButton1", "rowOther1", "after"] },
                { tag: "back", modifiers: Qt.ShiftModifier, start: after,
                  stops: ["rowOther1", "rowButton1", "view", "before"] }
            ]
        }

        function test_tabWalksTheChosenRowBothWays(data) {
            view.forceActiveFocus()
            keyClick(Qt.Key_Down)
            compare(chosen, 1)
            data.start.forceActiveFocus()
            for (let i = 0; i < data.stops.length; ++i) {
                keyClick(Qt.Key_Tab, data.modifiers)
                compare(holder(), data.stops[i], "stop " + i)
                compare(chosen, 1, "stop " + i)
            }
        }

        // Out of the table from a row's control and in again, either way:
        // the view takes the keys again, not the control left last.
        function test_theTableStaysATabStopAfterARowsControl_data() {
            return [
                { tag: "forth", modifiers: Qt.NoModifier, outside: after, back: before },
                { tag: "back", modifiers: Qt.ShiftModifier, outside: before, back: before }
            ]
        }

        function test_theTableStaysATabStopAfterARowsControl(data) {
            view.forceActiveFocus()
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Tab)
            compare(holder(), "rowButton1")
            for (let i = 0; i < 3 && !data.outside.activeFocus; ++i)
                keyClick(Qt.Key_Tab, data.modifiers)
            verify(data.outside.activeFocus, holder())
            data.back.forceActiveFocus()
            keyClick(Qt.Key_Tab)
            compare(holder(), "view")
            compare(chosen, 1)
            keyClick(Qt.Key_Down)
            compare(chosen, 2, "the arrows work in it again")
        }

        // The layout disabled and enabled again (the preloader over an
        // action of the row's control): the control has the keys again.
        function test_aRowsControlKeepsTheKeysThroughTheScreenDisabled() {
            view.forceActiveFocus()
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Tab)
            compare(holder(), "rowButton1")
            layout.enabled = false
            verify(!view.activeFocus)
            layout.enabled = true
            compare(holder(), "rowButton1")
            compare(chosen, 1)
        }

        // A row chosen by a click while a control of another row holds the
        // keys: the view takes them on the chosen row, and Tab goes on
        // into that row.
        function test_aRowChosenElsewhereTakesTheKeysAlong() {
            view.forceActiveFocus()
            keyClick(Qt.Key_Tab)
            compare(holder(), "rowButton0")
            chosen = 2
            compare(holder(), "view")
            keyClick(Qt.Key_Tab)
            compare(holder(), "rowButton2")
        }
    }
}
