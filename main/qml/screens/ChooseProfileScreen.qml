import QtQuick 2.15
import "../components"

// Not available in this build: a placeholder with the screen's title and its way back.
PlaceholderScreen {
    title: qsTr("Профили пользователей") + Translator.emptyString
}
