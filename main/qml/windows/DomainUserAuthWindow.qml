import QtQuick 2.15
import QtQuick.Controls 2.15
import "../components"
import "../js/windows.js" as W

// A domain user's name and password, for a Kerberos ticket of that user.
// Every opening starts empty with this workstation's domain filled in; the
// credentials count as entered with all three fields filled.
ModalWindow {
    id: window

    property var callback: null
    property var cancelCallback: null
    readonly property bool filled: userField.text !== "" && domainField.text !== "" && passwordField.text !== ""

    signal ok()
    signal cancel()

    objectName: "domainUserAuthWindow"
    title: qsTr("Введите учетные данные доменного пользователя") + Translator.emptyString
    implicitWidth: 520
    implicitHeight: 280

    function getLogin() {
        return userField.text + "@" + domainField.text
    }

    function getPassword() {
        return passwordField.text
    }

    function isEntered() {
        return filled
    }

    function reset() {
        userField.text = ""
        passwordField.text = ""
        domainField.text = ConfigurationController.getLocalDomainName()
    }

    function accept() {
        if (window.filled)
            window.ok()
    }

    // Enter moves to the next empty field; with none left it accepts.
    function enterPressed() {
        const fields = [userField, domainField, passwordField]
        for (let i = 0; i < fields.length; ++i) {
            if (fields[i].text === "" && !fields[i].activeFocus) {
                fields[i].forceActiveFocus()
                return
            }
        }
        accept()
    }

    onVisibleChanged: {
        if (!visible)
            return
        reset()
        passwordField.echoMode = TextInput.Password
        userField.forceActiveFocus()
    }

    Column {
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 6

        Row {
            width: parent.width
            spacing: 8
            readonly property real fieldWidth: (width - at.width - 2 * spacing) / 2

            Column {
                width: parent.fieldWidth
                spacing: 6
                Text { font.pixelSize: 13; color: "#555555"; text: qsTr("Имя пользователя") + Translator.emptyString }
                CustomTextField {
                    id: userField
                    objectName: "domainUserName"
                    width: parent.width
                    maximumLength: 255
                    selectByMouse: true
                    Keys.onReturnPressed: window.enterPressed()
                    Keys.onEnterPressed: window.enterPressed()
                }
            }
            Text {
                id: at
                anchors.bottom: parent.bottom
                bottomPadding: 10
                font.pixelSize: 16
                text: "@"
            }
            Column {
                width: parent.fieldWidth
                spacing: 6
                Text { font.pixelSize: 13; color: "#555555"; text: qsTr("Доменное имя") + Translator.emptyString }
                CustomTextField {
                    id: domainField
                    objectName: "domainUserDomain"
                    width: parent.width
                    maximumLength: 255
                    selectByMouse: true
                    // The realm is written in capitals and never holds the at sign.
                    validator: RegularExpressionValidator { regularExpression: /[^a-z@]*/ }
                    Keys.onReturnPressed: window.enterPressed()
                    Keys.onEnterPressed: window.enterPressed()
                }
            }
        }
        Text { font.pixelSize: 13; color: "#555555"; text: qsTr("Пароль") + Translator.emptyString }
        CustomTextField {
            id: passwordField
            objectName: "domainUserPassword"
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
            objectName: "domainUserOk"
            isDefault: true
            active: window.filled
            text: qsTr("Ok") + Translator.emptyString
            onClick: window.accept()
        }
        CustomButton {
            objectName: "domainUserCancel"
            isCancel: true
            color: "white"
            textColor: "#2a72c7"
            text: qsTr("Отмена") + Translator.emptyString
            onClick: window.cancel()
        }
    }
}
