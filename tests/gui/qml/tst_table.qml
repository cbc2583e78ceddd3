import QtQuick 2.15
import QtTest 1.15
import "qrc:/qml/components"

// The table: check boxes report through checkedBox and follow the model, rows
// are chosen by a click or the arrow keys, columns keep their minimum width.
Item {
    width: 800
    height: 400

    ListModel {
        id: rowsModel
    }

    property bool acceptChecks: true

    CustomTable {
        id: table
        width: 700
        height: 300
        model: rowsModel

        CustomTableViewColumn {
            role: "checkBox"
            width: 50
            minimumWidth: 50
        }
        CustomTableViewColumn {
            id: nameColumn
            role: "name"
            title: "Name"
        }

        onCheckedBox: function(checked, row) {
            if (acceptChecks)
                rowsModel.setProperty(row, "checkBox", checked)
        }
    }

    SignalSpy {
        id: checkedSpy
        target: table
        signalName: "checkedBox"
    }

    SignalSpy {
        id: clickedSpy
        target: table
        signalName: "clicked"
    }

    TestCase {
        name: "Table"
        when: windowShown

        function init() {
            rowsModel.clear()
            rowsModel.append({ checkBox: false, name: "alpha" })
            rowsModel.append({ checkBox: true, name: "beta" })
            acceptChecks = true
            table.enabled = true
            table.currentRow = -1
            nameColumn.width = 300
            checkedSpy.clear()
            clickedSpy.clear()
        }

        // Rows are laid out anew when the list is next polished after a
        // model change.
        function rowItem(row) {
            const rows = findChild(table, "tableRows")
            tryVerify(function() {
                const item = rows.itemAtIndex(row)
                return item !== null && findChild(item, "rowCheckBox" + row) !== null
            })
            return rows.itemAtIndex(row)
        }

        function rowCheckBox(row) {
            return findChild(rowItem(row), "rowCheckBox" + row)
        }

        function test_showsTheModel() {
            compare(table.rowCount, 2)
            verify(!rowCheckBox(0).checked)
            verify(rowCheckBox(1).checked)
        }

        // The owner decides: an accepted check is written to the model, a
        // refused one leaves the box as the model has it.
        function test_checkBoxReportsAndFollowsTheModel_data() {
            return [
                { tag: "accepted", accept: true, row: 0, expected: true },
                { tag: "accepted uncheck", accept: true, row: 1, expected: false },
                { tag: "refused", accept: false, row: 0, expected: false },
                { tag: "refused uncheck", accept: false, row: 1, expected: true }
            ]
        }

        function test_checkBoxReportsAndFollowsTheModel(data) {
            acceptChecks = data.accept
            const wasChecked = rowsModel.get(data.row).checkBox
            mouseClick(rowCheckBox(data.row))
            compare(checkedSpy.count, 1)
            compare(checkedSpy.signalArguments[0][0], !wasChecked)
            compare(checkedSpy.signalArguments[0][1], data.row)
            compare(rowsModel.get(data.row).checkBox, data.expected)
            compare(rowCheckBox(data.row).checked, data.expected)
            compare(table.currentRow, -1)
            rowsModel.setProperty(data.row, "checkBox", !data.expected)
            compare(rowCheckBox(data.row).checked, !data.expected)
        }

        function test_disabledTableIgnoresCheckBoxes() {
            table.enabled = false
            mouseClick(rowCheckBox(0))
            compare(checkedSpy.count, 0)
            verify(!rowCheckBox(0).checked)
        }

        function test_rowClickMakesItCurrent() {
            const row = rowItem(1)
            mouseClick(row, 200, row.height / 2)
            compare(table.currentRow, 1)
            compare(clickedSpy.count, 1)
            compare(clickedSpy.signalArguments[0][0], 1)
            compare(checkedSpy.count, 0)
        }

        // The table takes the keys as every table of the wizard does: the
        // arrows choose the row, as a click does.
        function test_arrowKeysChooseTheRow() {
            rowItem(1)
            findChild(table, "tableRows").forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Down)
            compare(table.currentRow, 0)
            keyClick(Qt.Key_Down)
            compare(table.currentRow, 1)
            keyClick(Qt.Key_Down)
            compare(table.currentRow, 1)
            keyClick(Qt.Key_Up)
            compare(table.currentRow, 0)
            compare(clickedSpy.count, 3)
            compare(clickedSpy.signalArguments[1][0], 1)
        }

        function test_columnsKeepTheirMinimumAndTheLastFillsTheRest_data() {
            return [
                { tag: "narrow", width: 100, stretched: true },
                { tag: "wide", width: 900, stretched: false }
            ]
        }

        function test_columnsKeepTheirMinimumAndTheLastFillsTheRest(data) {
            nameColumn.width = data.width
            compare(nameColumn.minimumWidth, 300)
            compare(table.columnWidths[0], 50)
            const visibleWidth = findChild(table, "tableRows").width
            const expected = data.stretched ? visibleWidth - 50 : data.width
            compare(table.columnWidths[1], expected)
            compare(table.contentWidth, 50 + expected)
            compare(rowItem(0).width, Math.max(visibleWidth, 50 + expected))
        }
    }
}
