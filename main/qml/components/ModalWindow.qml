import QtQuick 2.15
import QtQuick.Window 2.15
import "../js/focus.js" as Focus

// Frame of a modal window of the wizard: a title bar and the content, centred
// over the main window and hidden until a function of windows.js shows it.
// Enter and Esc from whatever has the focus in the window (a field that does
// not take them itself, a check box, the window) press its shown button
// marked `isDefault` or `isCancel`, so a key does exactly what that button
// does; the main window routes them here when it holds the focus itself.
// A window under another one leaves them alone: the key that a field of it
// finished may have opened the window above.
Rectangle {
    id: window

    property alias title: titleText.text
    // The control that takes the keyboard focus when the window opens and
    // gave it to none of its own; without one, its first control in Tab
    // order (the chosen one when that is a choice of a group, its default
    // answer when that is a button), or the window itself when it has none.
    property Item firstControl: null
    default property alias content: body.data

    // Taken once acted on, as a push button's keys (CustomButton): else
    // the main window would press the default of the notice it opened.
    Keys.onReturnPressed: { if (window.takesKeys()) window.pressDefault(); event.accepted = true }
    Keys.onEnterPressed: { if (window.takesKeys()) window.pressDefault(); event.accepted = true }
    Keys.onEscapePressed: { if (window.takesKeys()) window.pressCancel(); event.accepted = true }

    function takesKeys() {
        const main = window.Window.window
        return window.visible && (main === null || typeof main.topModalWindow !== "function"
                                  || main.topModalWindow() === window)
    }

    function holds(item) {
        for (let inside = item; inside !== null; inside = inside.parent) {
            if (inside === window)
                return true
        }
        return false
    }

    function takeFocus() {
        let first = window.firstControl
        if (first === null || !first.visible || !first.enabled) {
            // The focus chain is never walked from an item out of it (a
            // window under a question): the walk would not come back to its start.
            first = body.visible && body.enabled ? body.nextItemInFocusChain(true) : null
            if (first !== null && !holds(first))
                first = null
        }
        // A choice of a group: the chosen one, as on a screen.
        first = Focus.opening(first)
        // A question, whose first control is one of its answers: the answer
        // Enter gives takes the focus, so that its frame says which it is.
        if (first !== null && first.isDefault !== undefined) {
            const answer = shownButton(window, "isDefault")
            if (answer !== null && answer.active !== false)
                first = answer
        }
        if (first !== null)
            first.forceActiveFocus(Qt.TabFocusReason)
        else
            window.forceActiveFocus()
    }

    function pressDefault() { pressMarked("isDefault") }
    function pressCancel() { pressMarked("isCancel") }

    function pressMarked(role) {
        const button = shownButton(window, role)
        if (button !== null)
            button.press()
    }

    function shownButton(item, role) {
        for (let i = 0; i < item.children.length; ++i) {
            const child = item.children[i]
            if (!child.visible)
                continue
            if (child[role] === true && typeof child.press === "function")
                return child
            const found = shownButton(child, role)
            if (found !== null)
                return found
        }
        return null
    }

    visible: false
    anchors.centerIn: parent
    implicitWidth: 480
    implicitHeight: 300
    width: implicitWidth
    height: implicitHeight
    radius: 8
    color: "white"
    border.color: "#c8c8c8"

    // Swallows clicks so that nothing behind the window reacts.
    MouseArea {
        anchors.fill: parent
    }

    Rectangle {
        id: titleBar
        height: 40
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        radius: window.radius
        color: "#2a72c7"

        Text {
            id: titleText
            objectName: "windowTitle"
            anchors.verticalCenter: parent.verticalCenter
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.right: parent.right
            anchors.rightMargin: 16
            elide: Text.ElideRight
            color: "white"
            font.pixelSize: 16
            font.bold: true
        }
    }

    Item {
        id: body
        anchors.top: titleBar.bottom
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 16
    }
}
