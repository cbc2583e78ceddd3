import QtQuick 2.15

// Switches the wizard between Russian and English; shows the flag of the
// language it switches to.
CustomButtonIcon {
    objectName: "languageButton"
    wayIcon: Translator.isRu ? "qrc:/qml/images/flag_en.svg" : "qrc:/qml/images/flag_ru.svg"
    toolTipIcon: qsTr("Перевести на английский") + Translator.emptyString
    actionIcon: function() { Translator.changeLanguage() }
}
