import QtQuick 2.15
import QtQuick.Window 2.15
import QtTest 1.15
import "qrc:/qml/components"

// The rows of a table by keys: the view takes Tab, the arrows choose the row
// above or below within the table, and a control of a row that takes the
// keys chooses its row. The owner keeps the chosen row, as the screens do.
Item {
    width: 400
    height: 300

    property int chosen: 0

    CustomButton {
        id: before
        text: "before"
    }

    SelectableListView {
        id: view
        y: 50
        width: 300
        height: 200
        model: 3
        selectedRow: chosen
        onRowChosen: function(row) { chosen = row }
        delegate: Rectangle {
            width: view.width
            height: 40
            CustomButton {
                objectName: "rowButton" + index
                height: 30
                text: "row " + index
            }
        }
    }

    TestCase {
        name: "SelectableListView"
        when: windowShown

        function init() {
            chosen = 0
            before.forceActiveFocus()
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

        function test_aRowsControlTakingTheKeysChoosesItsRow() {
            const button = findChild(view, "rowButton2")
            verify(button !== null)
            button.forceActiveFocus()
            compare(chosen, 2)
            verify(view.activeFocus)
            verify(!view.holdsKeys, "the view's frame gives way to the control's")
        }
    }
}
