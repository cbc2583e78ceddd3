import QtQuick 2.15
import QtTest 1.15
import "qrc:/qml/components"

// Radio buttons of the wizard's choice screens: one selection per group, a
// click never unchecks, disabled ones ignore the pointer, and the keyboard
// focus follows a group's choice while the group holds it.
Item {
    width: 600
    height: 400

    CustomButtonGroup {
        id: choiceGroup
    }

    Column {
        CustomRadioButtonWithText {
            id: firstChoice
            width: 500
            radioGroup: choiceGroup
            title: "first"
            description: "first description"
            lineEnabled: true
        }
        CustomRadioButtonWithText {
            id: secondChoice
            width: 500
            radioGroup: choiceGroup
            title: "second"
            description: "second description"
        }
        CustomRadioButton {
            id: groupedRadio
            radioGroup: radioGroup
            titleText: "grouped one"
        }
        CustomRadioButton {
            id: otherGroupedRadio
            radioGroup: radioGroup
            titleText: "grouped two"
        }
        CustomRadioButton {
            id: loneRadio
            titleText: "alone"
        }
    }

    CustomButtonGroup {
        id: radioGroup
    }

    SignalSpy {
        id: firstClickSpy
        target: firstChoice
        signalName: "click"
    }

    SignalSpy {
        id: radioClickSpy
        target: groupedRadio
        signalName: "clickForButton"
    }

    TestCase {
        name: "RadioButtons"
        when: windowShown

        function init() {
            choiceGroup.selected = null
            radioGroup.selected = null
            loneRadio.checkedRadio = false
            for (const item of [firstChoice, secondChoice, groupedRadio, otherGroupedRadio, loneRadio])
                item.enabled = true
            firstClickSpy.clear()
            radioClickSpy.clear()
        }

        // Anywhere on the choice selects it: the circle, the title, the
        // description far to the right.
        function test_clickAnywhereSelectsTheChoice_data() {
            return [
                { tag: "circle", x: 15, y: 15 },
                { tag: "title", x: 70, y: 8 },
                { tag: "description", x: 480, y: firstChoice.height - 22 }
            ]
        }

        function test_clickAnywhereSelectsTheChoice(data) {
            mouseClick(firstChoice, data.x, data.y)
            verify(firstChoice.checked)
            verify(!secondChoice.checked)
            compare(choiceGroup.selected, firstChoice)
            compare(firstClickSpy.count, 1)
            verify(firstChoice.getRadioButton.checkedRadio)
        }

        function test_choicesOfAGroupExcludeEachOther() {
            mouseClick(firstChoice)
            mouseClick(secondChoice)
            verify(!firstChoice.checked)
            verify(secondChoice.checked)
            verify(!firstChoice.getRadioButton.checkedRadio)
            mouseClick(secondChoice)
            verify(secondChoice.checked)
            choiceGroup.selected = firstChoice
            verify(firstChoice.checked)
            verify(!secondChoice.checked)
        }

        function test_disabledChoiceIgnoresClicks() {
            firstChoice.enabled = false
            mouseClick(firstChoice)
            verify(!firstChoice.checked)
            compare(choiceGroup.selected, null)
            compare(firstClickSpy.count, 0)
        }

        function test_separatorLineFollowsLineEnabled() {
            verify(findChild(firstChoice, "separatorLine").visible)
            verify(!findChild(secondChoice, "separatorLine").visible)
        }

        function test_groupedRadioFollowsItsGroup() {
            mouseClick(groupedRadio)
            verify(groupedRadio.checkedRadio)
            compare(radioGroup.selected, groupedRadio)
            compare(radioClickSpy.count, 1)
            mouseClick(otherGroupedRadio)
            verify(!groupedRadio.checkedRadio)
            verify(otherGroupedRadio.checkedRadio)
            radioGroup.selected = groupedRadio
            verify(groupedRadio.checkedRadio)
            verify(!otherGroupedRadio.checkedRadio)
        }

        // A choice made while a button of the group holds the keys (as a
        // screen fills in the saved choice after it took the focus) takes
        // the focus along; one made while the keys are elsewhere leaves them.
        function test_focusFollowsTheChoiceOfItsGroup_data() {
            return [
                { tag: "choices", group: choiceGroup, focused: firstChoice, chosen: secondChoice, holder: secondChoice },
                { tag: "radio buttons", group: radioGroup, focused: groupedRadio, chosen: otherGroupedRadio,
                  holder: otherGroupedRadio },
                { tag: "keys outside the group", group: choiceGroup, focused: groupedRadio, chosen: secondChoice,
                  holder: groupedRadio }
            ]
        }

        function test_focusFollowsTheChoiceOfItsGroup(data) {
            data.focused.forceActiveFocus()
            data.group.selected = data.chosen
            verify(data.holder.activeFocus)
        }

        function test_loneRadioIsNeverUncheckedByItsClick() {
            mouseClick(loneRadio)
            verify(loneRadio.checkedRadio)
            mouseClick(loneRadio)
            verify(loneRadio.checkedRadio)
        }

        function test_disabledRadioIgnoresClicks() {
            groupedRadio.enabled = false
            mouseClick(groupedRadio)
            verify(!groupedRadio.checkedRadio)
            compare(radioGroup.selected, null)
            compare(radioClickSpy.count, 0)
        }
    }
}
