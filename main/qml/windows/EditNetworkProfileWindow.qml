import QtQuick 2.15
import QtQuick.Controls 2.15
import "../components"
import "../js/windows.js" as W

// A new password for the selected domain user's profile on the token; the
// user and the domain stay as they are.
ModalWindow {
    id: window

    property string userName: ""
    property string hostName: ""

    signal cancel()
    signal updateProfiles()

    objectName: "editNetworkProfileWindow"
    title: qsTr("Редактирование профиля") + Translator.emptyString
    implicitWidth: 480
    implicitHeight: 350

    function reset() {
        const users = ProfileController.getCurrentUser()
        userName = users.length > 0 ? users[0] : ""
        hostName = ProfileController.getCurrentHost()
        passwordField.text = ""
        passwordField.echoMode = TextInput.Password
        passwordField.forceActiveFocus()
    }

    function save() {
        if (!tokenAuthWindow.isPinEntered()) {
            W.showModalWithCallbacks(tokenAuthWindow, "", save, null)
            return
        }
        W.showPreloader()
        const edited = ProfileController.editNetworkProfile(tokenAuthWindow.getPin(), userName, passwordField.text,
                                                            ProfileController.getCurrentHost(), hostName)
        W.hidePreloader()
        if (edited) {
            W.showModalNotification(qsTr("Профиль успешно отредактирован") + Translator.emptyString, "")
            W.hideModal(window)
        } else if (!W.isErrorActive()) {
            W.showModalError(qsTr("Профиль не отредактирован") + Translator.emptyString, "")
        }
        window.updateProfiles()
    }

    onVisibleChanged: if (visible) reset()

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
        text: qsTr("Редактировать профиль") + Translator.emptyString
    }

    Column {
        anchors.top: heading.bottom
        anchors.topMargin: 10
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 6

        Text { font.pixelSize: 13; color: "#555555"; text: qsTr("Имя пользователя") + Translator.emptyString }
        CustomTextField {
            objectName: "editNetworkProfileUserName"
            width: parent.width
            enabled: false
            text: window.userName
        }
        Text { font.pixelSize: 13; color: "#555555"; text: qsTr("Домен") + Translator.emptyString }
        CustomTextField {
            objectName: "editNetworkProfileDomain"
            width: parent.width
            enabled: false
            text: window.hostName
        }
        Text { font.pixelSize: 13; color: "#555555"; text: qsTr("Пароль") + Translator.emptyString }
        CustomTextField {
            id: passwordField
            objectName: "editNetworkProfilePassword"
            width: parent.width
            echoMode: TextInput.Password
            maximumLength: 255
            selectByMouse: true
            Keys.onReturnPressed: window.save()
            Keys.onEnterPressed: window.save()
        }
    }

    Row {
        anchors.bottom: parent.bottom
        anchors.right: parent.right
        spacing: 12

        CustomButton {
            objectName: "editNetworkProfileSave"
            isDefault: true
            text: qsTr("Сохранить") + Translator.emptyString
            onClick: window.save()
        }
        CustomButton {
            objectName: "editNetworkProfileCancel"
            isCancel: true
            color: "white"
            textColor: "#2a72c7"
            text: qsTr("Отмена") + Translator.emptyString
            onClick: window.cancel()
        }
    }
}
