import QtQuick 2.15
import "../components"

// Not available in this build: a placeholder with the window's interface.
PlaceholderWindow {
    signal updateProfiles()
    signal success(string msg)
    signal error(string msg)

    title: qsTr("Удаление профиля") + Translator.emptyString
}
