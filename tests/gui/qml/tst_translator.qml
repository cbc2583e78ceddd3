import QtQuick 2.15
import QtTest 1.15

// The language switch as the wizard's texts see it.
TestCase {
    name: "Translator"

    Text {
        id: nextLabel
        text: qsTr("Далее") + Translator.emptyString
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

    function test_switchTogglesLanguageLicenceAndBoundTexts() {
        const startRu = Translator.isRu
        const startLicence = Translator.licenseText
        const startLabel = nextLabel.text
        compare(Translator.emptyString, "")
        verify(startLicence.indexOf("Drovak") >= 0)
        compare(startLabel, startRu ? "Далее" : "Next")

        Translator.changeLanguage()
        compare(Translator.isRu, !startRu)
        compare(languageSpy.count, 1)
        compare(emptySpy.count, 1)
        verify(Translator.licenseText !== startLicence)
        verify(Translator.licenseText.indexOf("Drovak") >= 0)
        compare(nextLabel.text, startRu ? "Next" : "Далее")

        Translator.changeLanguage()
        compare(Translator.isRu, startRu)
        compare(Translator.licenseText, startLicence)
        compare(nextLabel.text, startLabel)
    }
}
