import QtQuick 2.15
import QtTest 1.15
import "qrc:/qml/screens"
import "qrc:/qml/windows"
import "qrc:/qml/js/windows.js" as W

// The token list screen and the PIN dialog on the stand-in token library.
// The root stands in for the main window: the modal functions reach the
// window counter, the blurs and the notification window by these ids.
Item {
    id: mainWindow

    property int modalWindowCounter: 0

    // The real main window hands the keyboard to the topmost window and
    // back to the screen; here the PIN window places its focus itself.
    function settleKeyboardFocus() {}
    function keepScreenFocus() {}

    width: 1000
    height: 600

    Item {
        id: rightArea
        anchors.fill: parent
    }
    Item {
        id: blurSideBar
        visible: false
    }
    Item {
        id: blurRightArea
        property var source: null
        visible: false
    }

    Component {
        id: screenComponent
        ChooseTokenScreen {
            anchors.fill: parent
        }
    }

    TokenAuthWindow {
        id: tokenAuthWindow
    }
    NotificationWindow {
        id: notificationWindow
    }

    SignalSpy {
        id: okSpy
        target: tokenAuthWindow
        signalName: "ok"
    }

    TestCase {
        id: test
        name: "TokenScreens"
        when: windowShown

        property var firstSlot: ""
        property var secondSlot: ""
        property int callbacks: 0
        property int cancels: 0

        function initTestCase() {
            firstSlot = Emulator.addToken("Orvane Lumen", "Ivanov")
            secondSlot = Emulator.addToken("PRO", "Petrov")
            verify(firstSlot !== "" && firstSlot.indexOf("error") < 0, firstSlot)
            verify(secondSlot !== "" && secondSlot.indexOf("error") < 0, secondSlot)
        }

        function cleanup() {
            if (notificationWindow.visible)
                W.hideModal(notificationWindow)
            if (tokenAuthWindow.visible)
                W.hideModal(tokenAuthWindow)
            tokenAuthWindow.resetPin()
            okSpy.clear()
            callbacks = 0
            cancels = 0
        }

        function openDialog(label) {
            TokenTableController.updateTokenList()
            TokenTableController.setCurrentIndex(0)
            tokenAuthWindow.tokenLabel = label || ""
            W.showModalWithCallbacks(tokenAuthWindow, rightArea, function() { test.callbacks++ },
                                     function() { test.cancels++ })
            waitForRendering(tokenAuthWindow)
        }

        function enterPin(pin) {
            const field = findChild(tokenAuthWindow, "tokenAuthPin")
            field.text = pin
        }

        // A GOST token's model and application names are in the language
        // of the moment they were read; a switch puts the listed row in the
        // new language at once, without reading the token again.
        function test_languageSwitchRetranslatesTheListedRows() {
            const gostSlot = Emulator.addToken("Stellon GOST", "Sidorov")
            verify(gostSlot !== "" && gostSlot.indexOf("error") < 0, gostSlot)
            const screen = createTemporaryObject(screenComponent, mainWindow)
            const table = findChild(screen, "tokenTable")
            tryCompare(table, "count", 3, 10000)
            let row = null
            tryVerify(function() {
                for (let i = 0; i < table.count; ++i) {
                    const found = findChild(screen, "tokenRow_" + i)
                    if (found && found.values[0] === "Sidorov")
                        row = found
                }
                return row !== null
            }, 10000)
            const named = function() {
                return [qsTranslate("TokenTableController", "ГОСТ"), qsTranslate("TokenModels", "Orvane ГОСТ")]
            }
            const before = named()
            const shownBefore = [row.values[1], row.values[2]]
            // Both switches first: the language belongs to the process and
            // the next tests start in their own whatever is found here.
            Translator.changeLanguage()
            const after = named()
            const shownAfter = [row.values[1], row.values[2]]
            Translator.changeLanguage()
            const shownBack = [row.values[1], row.values[2]]
            Emulator.ctl(["remove", "--slot-id", gostSlot])
            tryCompare(table, "count", 2, 10000)
            compare(shownBefore, before)
            verify(after[0] !== before[0] && after[1] !== before[1], "the names have a translation: " + after)
            compare(shownAfter, after)
            compare(shownBack, before)
        }

        function test_rightPinRunsTheCallbackAndStaysForTheNextOperation() {
            openDialog("Ivanov")
            compare(findChild(tokenAuthWindow, "tokenAuthPrompt").text, "Введите PIN-код для Ivanov")
            enterPin("12345678")
            mouseClick(findChild(tokenAuthWindow, "tokenAuthOk"))
            compare(callbacks, 1)
            compare(okSpy.count, 1)
            verify(!tokenAuthWindow.visible)
            verify(tokenAuthWindow.isPinEntered())
            compare(tokenAuthWindow.getPin(), "12345678")
            compare(tokenAuthWindow.tokenLabel, "")
        }

        function test_enterInThePinFieldActsAsOk() {
            openDialog()
            enterPin("12345678")
            findChild(tokenAuthWindow, "tokenAuthPin").forceActiveFocus()
            keyClick(Qt.Key_Return)
            compare(callbacks, 1)
        }

        function test_wrongPinShowsTheTokensOwnWordsAndEmptiesTheField() {
            openDialog()
            enterPin("00000000")
            mouseClick(findChild(tokenAuthWindow, "tokenAuthOk"))
            compare(callbacks, 0)
            verify(tokenAuthWindow.visible)
            verify(!tokenAuthWindow.isPinEntered())
            verify(notificationWindow.visible)
            // The controller's message with the attempts left, not the
            // dialog's own general text.
            verify(notificationWindow.message.indexOf("Осталось попыток ввода") >= 0, notificationWindow.message)
        }

        function test_adminBoxChecksTheOfficerPinAndClearsOnReopening() {
            openDialog()
            mouseClick(findChild(tokenAuthWindow, "tokenAuthAdmin"), 5, 5)
            verify(tokenAuthWindow.isAdmin)
            enterPin("87654321")
            mouseClick(findChild(tokenAuthWindow, "tokenAuthOk"))
            compare(callbacks, 1)
            openDialog()
            verify(!tokenAuthWindow.isAdmin)
        }

        function test_cancelEmptiesThePinAndRunsTheCancelCallback() {
            openDialog("Ivanov")
            enterPin("12345678")
            mouseClick(findChild(tokenAuthWindow, "tokenAuthCancel"))
            compare(cancels, 1)
            compare(callbacks, 0)
            verify(!tokenAuthWindow.visible)
            verify(!tokenAuthWindow.isPinEntered())
            compare(tokenAuthWindow.tokenLabel, "")
        }

        function test_aLongLabelWidensTheDialogUpToItsLimit_data() {
            return [
                { tag: "short", label: "Ivanov", width: 408, elided: false },
                { tag: "long", label: "L".repeat(30), width: 0, elided: false },
                { tag: "too long", label: "W".repeat(200), width: 600, elided: true }
            ]
        }

        function test_aLongLabelWidensTheDialogUpToItsLimit(data) {
            openDialog(data.label)
            const prompt = findChild(tokenAuthWindow, "tokenAuthPrompt")
            if (data.tag === "long") {
                verify(tokenAuthWindow.width > 408 && tokenAuthWindow.width < 600, tokenAuthWindow.width)
            } else {
                compare(tokenAuthWindow.width, data.width)
            }
            compare(prompt.elide === Text.ElideRight, data.elided)
        }

        function test_screenFollowsPluggedAndPulledTokens() {
            Emulator.ctl(["remove", "--slot-id", secondSlot])
            TokenTableController.updateTokenList()
            const screen = createTemporaryObject(screenComponent, mainWindow)
            verify(screen !== null)
            const table = findChild(screen, "tokenTable")
            tryCompare(screen, "tokenFound", true)
            compare(table.count, 1)
            compare(screen.selectedRow, 0)
            compare(TokenTableController.getCurrentIndex(), 0)

            Emulator.ctl(["insert", "--slot-id", secondSlot])
            tryCompare(table, "count", 2, 10000)
            compare(screen.selectedRow, 0)

            // The chosen token goes: the first row, now the other token, is
            // chosen instead.
            Emulator.ctl(["remove", "--slot-id", firstSlot])
            tryCompare(table, "count", 1, 10000)
            tryVerify(function() {
                const row = findChild(screen, "tokenRow_0")
                return row !== null && row.values[0] === "Petrov"
            }, 10000)
            tryCompare(screen, "selectedRow", 0)
            compare(TokenController.getCurrentTokenLabel(), "Petrov")

            Emulator.ctl(["remove", "--slot-id", secondSlot])
            tryCompare(screen, "tokenFound", false, 10000)
            verify(findChild(screen, "tokenNotFoundText").visible)
            verify(!findChild(screen, "nextButton").active)

            Emulator.ctl(["insert", "--slot-id", firstSlot])
            Emulator.ctl(["insert", "--slot-id", secondSlot])
            tryCompare(table, "count", 2, 10000)
            tryCompare(screen, "tokenFound", true)
        }

        function test_clickingARowChoosesItsTokenAndNextForgetsThePin() {
            const screen = createTemporaryObject(screenComponent, mainWindow)
            const table = findChild(screen, "tokenTable")
            tryCompare(table, "count", 2, 10000)
            tryVerify(function() { return findChild(screen, "tokenRow_1") !== null }, 10000)
            waitForRendering(screen)
            mouseClick(findChild(screen, "tokenRow_1"))
            compare(screen.selectedRow, 1)
            compare(TokenTableController.getCurrentIndex(), 1)

            tokenAuthWindow.resetPin()
            enterPin("12345678")
            let nexts = 0
            screen.next.connect(function() { nexts++ })
            mouseClick(findChild(screen, "nextButton"))
            compare(nexts, 1)
            verify(!tokenAuthWindow.isPinEntered())
        }
    }
}
