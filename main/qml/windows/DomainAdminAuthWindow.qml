import QtQuick 2.15
import QtQuick.Controls 2.15
import "../components"
import "../js/windows.js" as W

// The domain administrator's name and password, which policy changes of
// domain users need. What was typed stays (in memory only) until the screen
// that uses it resets the window or the administrator cancels; it counts as
// entered only with both fields filled.
ModalWindow {
    id: window

    property var callback: null
    property var cancelCallback: null
    readonly property bool filled: loginField.text !== "" && passwordField.text !== ""

    signal ok()
    signal cancel()

    objectName: "domainAdminAuthWindow"
    title: qsTr("Введите учетные данные доменного администратора") + Translator.emptyString
    implicitWidth: 560
    implicitHeight: 280

    function getLogin() {
        return loginField.text
    }

    function getPassword() {
        return passwordField.text
    }

    function isEntered() {
        return filled
    }

    function reset() {
        loginField.text = ""
        passwordField.text = ""
    }

    function accept() {
        if (window.filled)
            window.ok()
    }

    function reject() {
        reset()
        window.cancel()
    }

    onVisibleChanged: {
        if (!visible)
            return
        passwordField.echoMode = TextInput.Password
        if (loginField.text === "")
            loginField.forceActiveFocus()
        else
            passwordField.forceActiveFocus()
    }

    Column {
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 6

        Text { font.pixelSize: 13; color: "#555555"; text: qsTr("Имя пользователя") + Translator.emptyString }
        CustomTextField {
            id: loginField
            objectName: "domainAdminLogin"
            width: parent.width
            maximumLength: 255
            selectByMouse: true
            Keys.onReturnPressed: passwordField.forceActiveFocus()
            Keys.onEnterPressed: passwordField.forceActiveFocus()
        }
        Text { font.pixelSize: 13; color: "#555555"; text: qsTr("Пароль") + Translator.emptyString }
        CustomTextField {
            id: passwordField
            objectName: "domainAdminPassword"
            width: parent.width
            echoMode: TextInput.Password
            maximumLength: 255
            selectByMouse: true
            Keys.onReturnPressed: window.accept()
            Keys.onEnterPressed: window.accept()
        }
    }

    Row {
        anchors.bottom: parent.bottom
        anchors.right: parent.right
        spacing: 12

        CustomButton {
            objectName: "domainAdminOk"
            isDefault: true
            active: window.filled
            text: qsTr("Ok") + Translator.emptyString
            onClick: window.accept()
        }
        CustomButton {
            objectName: "domainAdminCancel"
            isCancel: true
            color: "white"
            textColor: "#2a72c7"
            text: qsTr("Отмена") + Translator.emptyString
            onClick: window.reject()
        }
    }
}
