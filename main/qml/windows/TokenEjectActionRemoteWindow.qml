import QtQuick 2.15
import "../components"

// Not available in this build: a placeholder with the window's interface.
PlaceholderWindow {
    title: qsTr("Действия при извлечении электронного ключа Orvane") + Translator.emptyString
}
