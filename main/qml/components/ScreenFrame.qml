import QtQuick 2.15
import QtQuick.Window 2.15

// Common layout of a wizard screen: a title, the content and a footer with the
// language button on the left and "Назад" / "Далее" on the right.
Item {
    id: frame

    property alias title: titleText.text
    property bool showBack: true
    property bool showNext: true
    property bool nextActive: true
    property bool backActive: true
    property alias nextText: nextButton.text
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

    Keys.onReturnPressed: frame.pressDefault()
    Keys.onEnterPressed: frame.pressDefault()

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
