import QtQuick 2.15
import QtTest 1.15
import Config 1.0
import "qrc:/qml/components"

// The shared components' contracts that screens rely on. The items sit
// beside the TestCase (an invisible item) so that they are shown and clickable.
Item {
    width: 400
    height: 300

    CustomButton {
        id: button
        text: "OK"
    }

    SignalSpy {
        id: clickSpy
        target: button
        signalName: "click"
    }

    Row {
        y: 120
        spacing: 10
        CustomButton {
            id: firstInRow
            text: "first"
        }
        CustomButton {
            id: middleInRow
            text: "middle"
        }
        CustomButton {
            id: lastInRow
            text: "last"
        }
    }

    CustomCheckBoxWithText {
        id: labelledBox
        y: 60
        width: 300
        text: "label"
    }

    TestCase {
        name: "Components"
        when: windowShown

        function init() {
            clickSpy.clear()
            button.active = true
            middleInRow.active = true
            labelledBox.checked = false
            labelledBox.enabled = true
        }

        function test_buttonEmitsClickOnlyWhileActive_data() {
            return [
                { tag: "active", active: true, clicks: 1 },
                { tag: "inactive", active: false, clicks: 0 }
            ]
        }

        function test_buttonEmitsClickOnlyWhileActive(data) {
            button.active = data.active
            mouseClick(button)
            compare(clickSpy.count, data.clicks)
        }

        // A greyed button takes no Tab stop, either way.
        function test_tabPassesOverAGreyedButton_data() {
            return [
                { tag: "active, Tab", active: true, from: firstInRow, key: Qt.Key_Tab, modifiers: Qt.NoModifier,
                  to: middleInRow },
                { tag: "greyed, Tab", active: false, from: firstInRow, key: Qt.Key_Tab, modifiers: Qt.NoModifier,
                  to: lastInRow },
                { tag: "greyed, Shift+Tab", active: false, from: lastInRow, key: Qt.Key_Backtab,
                  modifiers: Qt.ShiftModifier, to: firstInRow },
                { tag: "greyed while it holds the focus", active: false, from: middleInRow, key: Qt.Key_Tab,
                  modifiers: Qt.NoModifier, to: lastInRow }
            ]
        }

        function test_tabPassesOverAGreyedButton(data) {
            data.from.forceActiveFocus()
            middleInRow.active = data.active
            keyClick(data.key, data.modifiers)
            verify(data.to.activeFocus)
        }

        function test_labelClickTogglesBox() {
            mouseClick(labelledBox, labelledBox.width - 10, labelledBox.height / 2)
            verify(labelledBox.checked)
            mouseClick(labelledBox, labelledBox.width - 10, labelledBox.height / 2)
            verify(!labelledBox.checked)
        }

        function test_disabledBoxIgnoresLabelClicks() {
            labelledBox.enabled = false
            mouseClick(labelledBox, labelledBox.width - 10, labelledBox.height / 2)
            verify(!labelledBox.checked)
        }

        function test_configStartsWithTheWizardDefaults() {
            compare(Config.authIsLocal, true)
            compare(Config.authIsNetwork, false)
            compare(Config.authIsRemoteControl, false)
            compare(Config.isPki, true)
            compare(Config.isOtp, false)
            compare(Config.isChangePolicy, false)
            compare(Config.isSettings, true)
            compare(Config.setCheckReboot, true)
            compare(Config.isLicenseRead, false)
        }
    }
}
