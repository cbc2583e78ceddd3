import QtQuick 2.15
import "../components"

// The first screen: what the wizard does, and the choice of language.
ScreenFrame {
    id: screen

    signal next()

    title: qsTr("Вас приветствует мастер настройки двухфакторной аутентификации") + Translator.emptyString
    showBack: false
    onNextClicked: screen.next()

    Column {
        anchors.fill: parent
        anchors.topMargin: 24
        spacing: 24

        Text {
            objectName: "welcomeDescription"
            width: parent.width
            wrapMode: Text.WordWrap
            font.pixelSize: 16
            text: qsTr("Эта программа позволяет выполнить настройку двухфакторной аутентификации с использованием электронных ключей Orvane и смарт-карт Orvane для локальных или доменных пользователей в инфраструктуре на базе ОС семейства Linux") + Translator.emptyString
        }
        Text {
            objectName: "welcomeHint"
            width: parent.width
            wrapMode: Text.WordWrap
            font.pixelSize: 14
            color: "#555555"
            text: qsTr("Перед началом работы выберите язык системы, и нажмите кнопку «Далее»") + Translator.emptyString
        }
    }
}
