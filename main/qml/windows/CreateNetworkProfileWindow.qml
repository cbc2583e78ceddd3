import QtQuick 2.15
import "../components"

// Not available in this build: a placeholder with the window's interface.
PlaceholderWindow {
    signal updateProfiles()

    title: qsTr("Создание сетевого профиля") + Translator.emptyString
}
