import QtQuick 2.15
import "../components"

// Not available in this build: a placeholder with the window's interface.
PlaceholderWindow {
    property bool isToken: false

    title: qsTr("Информация о сертификате") + Translator.emptyString
}
