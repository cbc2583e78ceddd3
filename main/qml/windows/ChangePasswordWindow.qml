import QtQuick 2.15
import "../components"

// Not available in this build: a placeholder with the window's interface.
PlaceholderWindow {
    property string singleUser: ""
    property bool isNotToken: false

    title: qsTr("Смена пароля") + Translator.emptyString
}
