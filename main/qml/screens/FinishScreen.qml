import QtQuick 2.15
import Config 1.0
import "../components"

// The last step: what was done, and leaving the wizard. Back leads to the
// step before only when something was set up or changed.
ScreenFrame {
    id: screen

    signal back()

    readonly property bool networkPki: Config.authIsNetwork && Config.isPki && (Config.isSettings || Config.isChangePolicy)

    title: qsTr("Завершение настройки аутентификации") + Translator.emptyString
    nextText: qsTr("Завершить") + Translator.emptyString
    backActive: Config.isSettings || Config.isChangePolicy
    onBackClicked: screen.back()
    onNextClicked: Qt.quit()

    Text {
        objectName: "finishText"
        anchors.top: parent.top
        anchors.topMargin: 24
        anchors.left: parent.left
        anchors.right: parent.right
        wrapMode: Text.WordWrap
        font.pixelSize: 16
        textFormat: screen.networkPki ? Text.RichText : Text.PlainText
        text: screen.networkPki
              ? qsTr("Настройка завершена. Перезагрузите компьютер, чтобы изменения вступили в силу.<br>                    <b>ВАЖНО:</b> для корректной работы сетевой аутентификации необходимо поместить все объекты на смарт-карте в контейнер.<br>                    В противном случае, сетевая аутентификация с данной смарт-картой работать <b>не будет</b>.") + Translator.emptyString
              : qsTr("Настройка завершена. Перезагрузите компьютер, чтобы изменения вступили в силу.") + Translator.emptyString
    }
}
