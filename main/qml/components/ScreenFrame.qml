import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
import "../js/focus.js" as Focus

// Common layout of a wizard screen: a title, the content and a footer with the
// language button on the left and "Назад" / "Далее" on the right. A focus
// scope: the stack focuses a screen as it shows it, and the control inside
// that holds the keys keeps them.
FocusScope {
    id: frame

    property alias title: titleText.text
    property bool showBack: true
    property bool showNext: true
    property bool nextActive: true
    property bool backActive: true
    property alias nextText: nextButton.text
    // The control that takes the keyboard focus when the screen is shown;
    // without one, the first control of the content in Tab order (the chosen
    // one when that is a choice of a group). A screen without a control of
    // its own gives it to its default control, "next", so that Enter works
    // at once and its frame says so.
    property Item firstControl: null
    default property alias content: contentArea.data

    signal nextClicked()
    signal backClicked()

    // Enter on the screen: "next" when it is shown and may be pressed, and
    // no window is open. A text field of the screen keeps its Enter: the
    // screens that want one act on it themselves (the launcher made from the
    // address field, which may open a window), and a finished line of text
    // is no request to leave the screen.
    function pressDefault() {
        if (frame.showNext && !editingText() && !windowOpen())
            nextButton.press()
    }

    function editingText() {
        const focused = frame.Window.activeFocusItem
        return focused !== null && focused.cursorPosition !== undefined
    }

    function windowOpen() {
        const main = frame.Window.window
        return main !== null && typeof main.topModalWindow === "function" && main.topModalWindow() !== null
    }

    function contains(item) {
        for (let inside = item; inside !== null; inside = inside.parent) {
            if (inside === contentArea)
                return true
        }
        return false
    }

    function takesFocus(item) {
        return item !== null && item !== undefined && item.visible && item.enabled
    }

    function firstContentControl() {
        if (takesFocus(frame.firstControl))
            return frame.firstControl
        // The focus chain is never walked from an item out of it (a screen
        // under the preloader): the walk would not come back to its start.
        if (!takesFocus(contentArea))
            return null
        const first = contentArea.nextItemInFocusChain(true)
        if (first === null || !contains(first))
            return takesFocus(nextButton) && nextButton.active ? nextButton : null
        return Focus.opening(first)
    }

    // The first control takes the focus when the screen comes up, unless a
    // window opened on the way holds the keys. A screen the stack returns to
    // by "back" is activated before it is shown (or while the preloader
    // disables it): it takes the focus as soon as it can, or the focus scope
    // would hand it back to the control the screen was left from, and a
    // second Enter on "next" would go forward again.
    property bool firstControlWanted: false

    function focusFirstControl() {
        if (windowOpen())
            return
        const first = firstContentControl()
        frame.firstControlWanted = first === null && !takesFocus(contentArea)
        if (first !== null)
            first.forceActiveFocus(Qt.TabFocusReason)
    }

    function focusFirstControlWhenShown() {
        if (frame.firstControlWanted && frame.visible && frame.enabled)
            frame.focusFirstControl()
    }

    StackView.onActivated: frame.focusFirstControl()
    StackView.onDeactivated: frame.firstControlWanted = false
    onVisibleChanged: frame.focusFirstControlWhenShown()
    onEnabledChanged: frame.focusFirstControlWhenShown()

    // Taken once acted on, as a push button's keys (CustomButton): else
    // the main window would press the next screen's default as well.
    Keys.onReturnPressed: { frame.pressDefault(); event.accepted = true }
    Keys.onEnterPressed: { frame.pressDefault(); event.accepted = true }

    // The language button of every screen reports through the translator.
    ControllerErrors {
        target: Translator
        view: frame
    }

    Text {
        id: titleText
        objectName: "screenTitle"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 24
        font.pixelSize: 22
        font.bold: true
        wrapMode: Text.WordWrap
    }

    Item {
        id: contentArea
        anchors.top: titleText.bottom
        anchors.bottom: footer.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 24
    }

    Item {
        id: footer
        height: 56
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 16

        LanguageButton {
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
        }

        Row {
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: 12

            CustomButton {
                objectName: "backButton"
                visible: frame.showBack
                active: frame.backActive
                text: qsTr("Назад") + Translator.emptyString
                color: "white"
                textColor: "#2a72c7"
                onClick: frame.backClicked()
            }
            CustomButton {
                id: nextButton
                objectName: "nextButton"
                visible: frame.showNext
                active: frame.nextActive
                text: qsTr("Далее") + Translator.emptyString
                onClick: frame.nextClicked()
            }
        }
    }
}
