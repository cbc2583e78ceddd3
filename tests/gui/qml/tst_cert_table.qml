import QtQuick 2.15
import QtTest 1.15
import "qrc:/qml/components"

// The certificate table by keys, as a user without a mouse meets it: Tab
// reaches it and shows its frame, the arrows choose the certificate above or
// below, and Tab leaves it again for the next control.
Item {
    width: 500
    height: 300

    property int chosen: 0

    CustomButton {
        id: before
        text: "before"
    }

    CertTable {
        id: table
        objectName: "testCertTable"
        y: 50
        width: 480
        height: 200
        rowPrefix: "test"
        selectedRow: chosen
        onRowChosen: function(row) { chosen = row }
        // "id" is a role here, which a ListElement cannot name.
        model: ListModel {
            Component.onCompleted: {
                for (const [subject, id] of [["first", "11"], ["second", "22"], ["third", "33"]])
                    append({ sub: subject, pub: "ca", date: "2030", id: id })
            }
        }
    }

    CustomButton {
        id: after
        y: 260
        text: "after"
    }

    TestCase {
        name: "CertTable"
        when: windowShown

        function frameOf(item) {
            for (let i = 0; i < item.children.length; ++i) {
                if (item.children[i].objectName === "focusFrame")
                    return item.children[i]
            }
            return null
        }

        function init() {
            chosen = 0
            before.forceActiveFocus()
        }

        function test_tabReachesTheTableAndShowsItsFrame() {
            const frame = frameOf(table)
            verify(frame !== null)
            verify(!frame.visible)
            keyClick(Qt.Key_Tab)
            verify(table.activeFocus)
            verify(frame.visible)
            compare(chosen, 0)
            keyClick(Qt.Key_Tab)
            verify(after.activeFocus)
            verify(!frame.visible)
        }

        // The keys pressed from the certificate chosen before, the one chosen after them.
        function test_arrowsChooseTheCertificate_data() {
            return [
                { tag: "down", from: 0, keys: [Qt.Key_Down], row: 1 },
                { tag: "down past the last", from: 1, keys: [Qt.Key_Down, Qt.Key_Down], row: 2 },
                { tag: "up", from: 2, keys: [Qt.Key_Up], row: 1 },
                { tag: "up past the first", from: 1, keys: [Qt.Key_Up, Qt.Key_Up], row: 0 },
                { tag: "down and back up", from: 0, keys: [Qt.Key_Down, Qt.Key_Down, Qt.Key_Up], row: 1 }
            ]
        }

        function test_arrowsChooseTheCertificate(data) {
            chosen = data.from
            keyClick(Qt.Key_Tab)
            for (const key of data.keys)
                keyClick(key)
            compare(chosen, data.row)
            compare(findChild(table, "testSubject" + data.row).text, ["first", "second", "third"][data.row])
        }
    }
}
