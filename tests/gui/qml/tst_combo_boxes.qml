import QtQuick 2.15
import QtTest 1.15
import "qrc:/qml/components"

// The two drop-downs: the plain one toggles its list on clicks; the checked
// one writes check boxes to its model, counts them and, when asked, makes the
// model drop the unchecked entries as the list closes.
Item {
    id: scene
    width: 600
    height: 500

    // Stands in for a checked list model: roles "check" and "name", the
    // checked count and removeUncheckedNodes.
    ListModel {
        id: checkedModel

        property int checkedCount: 0
        property int removeCalls: 0

        function recount() {
            let n = 0
            for (let i = 0; i < count; ++i)
                n += get(i).check ? 1 : 0
            checkedCount = n
        }

        function fill(entries) {
            clear()
            for (const e of entries)
                append({ check: e.check, name: e.name })
            recount()
        }

        function removeUncheckedNodes() {
            ++removeCalls
            for (let i = count - 1; i >= 0; --i) {
                if (!get(i).check)
                    remove(i)
            }
        }

        onDataChanged: recount()
    }

    CustomComboBox {
        id: combo
        width: 250
        title: "Certificate"
        model: ["first", "second", "third"]
    }

    SignalSpy {
        id: activatedSpy
        target: combo
        signalName: "activated"
    }

    CustomCheckedComboBox {
        id: checkedCombo
        y: 100
        width: 300
        title: "Certificates"
        model: checkedModel
    }

    TestCase {
        name: "ComboBoxes"
        when: windowShown

        function init() {
            combo.enabled = true
            combo.currentIndex = 0
            activatedSpy.clear()
            checkedCombo.enabled = true
            checkedCombo.removeUncheckedOnPopupHide = false
            checkedModel.removeCalls = 0
            checkedModel.fill([{ check: true, name: "root CA" }, { check: false, name: "issuing CA" },
                               { check: false, name: "old CA" }])
        }

        function cleanup() {
            if (combo.popupVisible)
                combo.comboBox.popup.close()
            if (checkedCombo.popupVisible)
                clickField()
            tryCompare(combo, "popupVisible", false)
            tryCompare(checkedCombo, "popupVisible", false)
        }

        function clickField() {
            mouseClick(findChild(checkedCombo, "displayText"))
        }

        function displayed() {
            return findChild(checkedCombo, "displayText").text
        }

        function test_comboClicksToggleTheList() {
            mouseClick(combo.comboBox)
            tryCompare(combo, "popupVisible", true)
            mouseClick(combo.comboBox)
            tryCompare(combo, "popupVisible", false)
        }

        function test_comboPicksAnEntryFromTheList() {
            mouseClick(combo.comboBox)
            tryCompare(combo.comboBox.popup, "opened", true)
            const list = combo.comboBox.popup.contentItem
            tryVerify(function() { return list.itemAtIndex(2) !== null })
            waitForRendering(list)
            mouseClick(list.itemAtIndex(2))
            tryCompare(combo, "popupVisible", false)
            compare(combo.currentIndex, 2)
            compare(combo.currentText, "third")
            compare(activatedSpy.count, 1)
            compare(activatedSpy.signalArguments[0][0], 2)
        }

        function test_disabledComboStaysClosed() {
            combo.enabled = false
            mouseClick(combo.comboBox)
            wait(50)
            verify(!combo.popupVisible)
        }

        function test_checkedComboShowsTheCountOrTheEmptyText() {
            verify(displayed().endsWith(" 1"))
            verify(displayed() !== checkedCombo.emptyText)
            checkedModel.fill([])
            compare(displayed(), checkedCombo.emptyText)
            verify(checkedCombo.emptyText === "< Нет данных >" || checkedCombo.emptyText === "< No data >")
            clickField()
            wait(50)
            verify(!checkedCombo.popupVisible)
        }

        function openCheckedList() {
            clickField()
            tryCompare(checkedCombo, "popupVisible", true)
            const list = findChild(checkedCombo, "checkedList")
            verify(list !== null)
            // The list unrolls over 300 ms.
            tryVerify(function() { return list.itemAtIndex(2) !== null && list.height >= checkedCombo.popupHeight - 2 }, 2000)
            waitForRendering(list)
            return list
        }

        function test_checkingAnEntryWritesTheModel() {
            const list = openCheckedList()
            mouseClick(list.itemAtIndex(1).checkBox)
            compare(checkedModel.get(1).check, true)
            compare(checkedModel.checkedCount, 2)
            verify(displayed().endsWith(" 2"))
            mouseClick(list.itemAtIndex(0).checkBox)
            compare(checkedModel.get(0).check, false)
            compare(checkedModel.checkedCount, 1)
        }

        function test_modelChangesReachTheOpenList() {
            const list = openCheckedList()
            mouseClick(list.itemAtIndex(2).checkBox)
            verify(list.itemAtIndex(2).checked)
            checkedModel.setProperty(2, "check", false)
            verify(!list.itemAtIndex(2).checked)
        }

        function test_closingTheListDropsUncheckedOnlyWhenAsked_data() {
            return [
                { tag: "kept", remove: false, names: ["root CA", "issuing CA", "old CA"], calls: 0 },
                { tag: "dropped", remove: true, names: ["root CA", "issuing CA"], calls: 1 }
            ]
        }

        function test_closingTheListDropsUncheckedOnlyWhenAsked(data) {
            checkedCombo.removeUncheckedOnPopupHide = data.remove
            const list = openCheckedList()
            mouseClick(list.itemAtIndex(1).checkBox)
            clickField()
            tryCompare(checkedCombo, "popupVisible", false)
            compare(checkedModel.removeCalls, data.calls)
            const names = []
            for (let i = 0; i < checkedModel.count; ++i)
                names.push(checkedModel.get(i).name)
            compare(names, data.names)
            compare(checkedModel.checkedCount, 2)
        }

        function test_disabledCheckedComboStaysClosed() {
            checkedCombo.enabled = false
            clickField()
            wait(50)
            verify(!checkedCombo.popupVisible)
        }
    }
}
