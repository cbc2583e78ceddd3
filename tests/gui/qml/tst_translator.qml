import QtQuick 2.15
import QtTest 1.15
import "qrc:/qml/components"

// The language switch as the wizard's texts see it.
TestCase {
    name: "Translator"

    // A wizard text bound to qsTr(...) + Translator.emptyString, in the
    // wizard's own translation context.
    ScreenFrame {
        id: frame
        width: 600
        height: 400
    }

    SignalSpy {
        id: emptySpy
        target: Translator
        signalName: "sendEmpty"
    }

    SignalSpy {
        id: languageSpy
        target: Translator
        signalName: "languageChanged"
    }

    function nextText() {
        return findChild(frame, "nextButton").text
    }

    function test_switchTogglesLanguageLicenceAndBoundTexts() {
        const startRu = Translator.isRu
        const startLicence = Translator.licenseText
        const startLabel = nextText()
        compare(Translator.emptyString, "")
        verify(startLicence.indexOf("Drovak") >= 0)
        compare(startLabel, startRu ? "Далее" : "Next")

        Translator.changeLanguage()
        compare(Translator.isRu, !startRu)
        compare(languageSpy.count, 1)
        compare(emptySpy.count, 1)
        verify(Translator.licenseText !== startLicence)
        verify(Translator.licenseText.indexOf("Drovak") >= 0)
        compare(nextText(), startRu ? "Next" : "Далее")

        Translator.changeLanguage()
        compare(Translator.isRu, startRu)
        compare(Translator.licenseText, startLicence)
        compare(nextText(), startLabel)
    }
}
