import QtQuick 2.15
import QtTest 1.15
import "qrc:/qml/components"

// The text fields of a window form: the Enter chain over the window's
// listOfTextElements, the password eye, the length limit and the edit menu.
Item {
    id: form
    width: 600
    height: 500

    property var listOfTextElements: [userField, passwordField, hostField]
    property int completedCalls: 0

    Column {
        spacing: 10

        CustomTextArea {
            id: userField
            width: 300
            title: "User"
            actionOnCompleted: function() { ++form.completedCalls }
        }
        CustomTextArea {
            id: passwordField
            width: 300
            title: "Password"
            isPassword: true
            actionOnCompleted: function() { ++form.completedCalls }
        }
        CustomTextArea {
            id: hostField
            width: 300
            title: "Host"
            actionOnCompleted: function() { ++form.completedCalls }
        }
    }

    SignalSpy {
        id: insertSpy
        target: hostField
        signalName: "menuInsert"
    }

    TestCase {
        name: "TextArea"
        when: windowShown

        function init() {
            for (const field of form.listOfTextElements) {
                field.text = ""
                field.enabled = true
                field.passwordShown = false
            }
            form.completedCalls = 0
            insertSpy.clear()
        }

        function cleanup() {
            for (const field of form.listOfTextElements) {
                field.contextMenu.close()
                tryCompare(field.contextMenu, "visible", false)
            }
        }

        function fill(values) {
            for (let i = 0; i < values.length; ++i)
                form.listOfTextElements[i].text = values[i]
        }

        // Enter in field `from` with the given texts: the field that gets
        // the focus (-1: none moves, the window's action runs).
        function test_enterMovesToTheNextEmptyFieldOrCompletes_data() {
            return [
                { tag: "next empty", texts: ["u", "", ""], from: 0, focus: 1 },
                { tag: "skips filled", texts: ["u", "p", ""], from: 0, focus: 2 },
                { tag: "wraps round", texts: ["", "p", "h"], from: 2, focus: 0 },
                { tag: "wraps past filled", texts: ["u", "", "h"], from: 2, focus: 1 },
                { tag: "all filled", texts: ["u", "p", "h"], from: 1, focus: -1 }
            ]
        }

        function test_enterMovesToTheNextEmptyFieldOrCompletes(data) {
            fill(data.texts)
            const from = form.listOfTextElements[data.from]
            from.forceActiveFocus()
            verify(from.textField.activeFocus)
            keyClick(Qt.Key_Return)
            if (data.focus < 0) {
                compare(form.completedCalls, 1)
                verify(from.textField.activeFocus)
            } else {
                compare(form.completedCalls, 0)
                verify(form.listOfTextElements[data.focus].textField.activeFocus)
            }
        }

        function test_eyeShowsAndHidesThePassword() {
            passwordField.text = "secret"
            compare(passwordField.textField.echoMode, TextInput.Password)
            verify(!findChild(userField, "eyeButton").visible)
            const eye = findChild(passwordField, "eyeButton")
            verify(eye.visible)
            mouseClick(eye)
            compare(passwordField.textField.echoMode, TextInput.Normal)
            mouseClick(eye)
            compare(passwordField.textField.echoMode, TextInput.Password)
        }

        function test_textIsLimitedTo255Characters() {
            userField.text = "x".repeat(300)
            compare(userField.text.length, 255)
            userField.forceActiveFocus()
            keyClick(Qt.Key_Y)
            compare(userField.text.length, 255)
        }

        function openMenu(field) {
            mouseClick(field.textField, 20, field.textField.height / 2, Qt.RightButton)
            tryCompare(field.contextMenu, "opened", true)
            return field.contextMenu
        }

        function trigger(menu, index) {
            const item = menu.itemAt(index)
            verify(item.enabled)
            mouseClick(item)
            tryCompare(menu, "visible", false)
        }

        function test_menuCopiesAndPastes() {
            userField.text = "alice"
            userField.textField.selectAll()
            const menu = openMenu(userField)
            compare(menu.itemAt(0).text.length > 0, true)
            trigger(menu, 1)
            compare(userField.text, "alice")

            trigger(openMenu(hostField), 2)
            compare(hostField.text, "alice")
            compare(insertSpy.count, 1)

            userField.textField.selectAll()
            trigger(openMenu(userField), 0)
            compare(userField.text, "")
        }

        function test_hiddenPasswordCannotBeCopiedOut() {
            passwordField.text = "secret"
            passwordField.textField.selectAll()
            const menu = openMenu(passwordField)
            verify(!menu.itemAt(0).enabled)
            verify(!menu.itemAt(1).enabled)
            verify(menu.itemAt(2).enabled)
        }

        function test_disabledFieldTakesNoInput() {
            userField.enabled = false
            mouseClick(userField.textField)
            keyClick(Qt.Key_A)
            compare(userField.text, "")
            mouseClick(userField.textField, 20, userField.textField.height / 2, Qt.RightButton)
            wait(50)
            verify(!userField.contextMenu.visible)
        }
    }
}
