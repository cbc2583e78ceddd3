import QtQuick 2.15
import "../components"

// Not available in this build: a placeholder with the window's interface.
PlaceholderWindow {
    function refresh() {
    }

    title: qsTr("Настройка обновления ПО") + Translator.emptyString
}
