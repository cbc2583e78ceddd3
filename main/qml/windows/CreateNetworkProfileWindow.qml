import QtQuick 2.15
import QtQuick.Controls 2.15
import "../components"
import "../js/windows.js" as W

// A profile for a domain user: the password goes onto the token under the
// user's name and the domain's short name (upper-cased), for logons on any
// workstation of the domain.
ModalWindow {
    id: window

    readonly property var listOfTextElements: [userField, domainField, passwordField]

    signal cancel()
    signal updateProfiles()

    objectName: "createNetworkProfileWindow"
    title: qsTr("Создание профиля") + Translator.emptyString
    implicitWidth: 480
    implicitHeight: 350

    function reset() {
        userField.text = ""
        passwordField.text = ""
        passwordField.echoMode = TextInput.Password
        domainField.text = ProfileController.getDomainNameWithoutLastPart()
        userField.forceActiveFocus()
    }

    // Enter moves to the next empty field; with none left it creates.
    function enterPressed() {
        for (let i = 0; i < listOfTextElements.length; ++i) {
            if (listOfTextElements[i].text === "" && !listOfTextElements[i].activeFocus) {
                listOfTextElements[i].forceActiveFocus()
                return
            }
        }
        create()
    }

    function create() {
        if (!tokenAuthWindow.isPinEntered()) {
            W.showModalWithCallbacks(tokenAuthWindow, "", create, null)
            return
        }
        const host = domainField.text.toUpperCase()
        if (!ProfileController.canCreateProfile(userField.text, host)) {
            if (!W.isErrorActive())
                W.showModalError(qsTr("Профиль с указанным именем уже существует") + Translator.emptyString, "")
            return
        }
        W.showPreloader()
        const created = ProfileController.createNetworkProfile(tokenAuthWindow.getPin(), userField.text, host, passwordField.text)
        W.hidePreloader()
        if (created) {
            W.showModalNotification(qsTr("Профиль успешно создан") + Translator.emptyString, "")
            W.hideModal(window)
            window.updateProfiles()
        } else if (!W.isErrorActive()) {
            W.showModalError(qsTr("Профиль не создан") + Translator.emptyString, "")
        }
    }

    onVisibleChanged: {
        if (!visible)
            return
        reset()
        if (!tokenAuthWindow.isPinEntered())
            W.showModalWithCallbacks(tokenAuthWindow, "", function() { userField.forceActiveFocus() }, null)
    }

    Connections {
        target: ProfileController
        function onError(msg) { if (window.visible) W.showModalError(msg, "") }
        function onWarning(msg) { if (window.visible) W.showModalError(msg, "") }
    }

    Text {
        id: heading
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        font.pixelSize: 15
        font.bold: true
        text: qsTr("Создать профиль") + Translator.emptyString
    }

    Column {
        anchors.top: heading.bottom
        anchors.topMargin: 10
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 6

        Text { font.pixelSize: 13; color: "#555555"; text: qsTr("Имя пользователя") + Translator.emptyString }
        CustomTextField {
            id: userField
            objectName: "networkProfileUserName"
            width: parent.width
            maximumLength: 255
            selectByMouse: true
            Keys.onReturnPressed: window.enterPressed()
            Keys.onEnterPressed: window.enterPressed()
        }
        Text { font.pixelSize: 13; color: "#555555"; text: qsTr("Домен") + Translator.emptyString }
        CustomTextField {
            id: domainField
            objectName: "networkProfileDomain"
            width: parent.width
            maximumLength: 255
            selectByMouse: true
            Keys.onReturnPressed: window.enterPressed()
            Keys.onEnterPressed: window.enterPressed()
        }
        Text { font.pixelSize: 13; color: "#555555"; text: qsTr("Пароль") + Translator.emptyString }
        CustomTextField {
            id: passwordField
            objectName: "networkProfilePassword"
            width: parent.width
            echoMode: TextInput.Password
            maximumLength: 255
            selectByMouse: true
            Keys.onReturnPressed: window.enterPressed()
            Keys.onEnterPressed: window.enterPressed()
        }
    }

    Row {
        anchors.bottom: parent.bottom
        anchors.right: parent.right
        spacing: 12

        CustomButton {
            objectName: "networkProfileCreate"
            isDefault: true
            text: qsTr("Создать") + Translator.emptyString
            onClick: window.create()
        }
        CustomButton {
            objectName: "networkProfileCancel"
            isCancel: true
            color: "white"
            textColor: "#2a72c7"
            text: qsTr("Отмена") + Translator.emptyString
            onClick: window.cancel()
        }
    }
}
