import QtQuick 2.15
import Config 1.0
import "../components"

// How the user proves the logon: a certificate (PKI), a profile stored on
// the token (no PKI), or, for network logon, a one-time password.
ScreenFrame {
    id: screen

    signal next()
    signal back()

    title: qsTr("Выберите способ входа в систему:") + Translator.emptyString
    onBackClicked: screen.back()
    onNextClicked: {
        if (choices.selected === pkiChoice) {
            Config.isPki = true
        } else if (choices.selected === noPkiChoice) {
            Config.isPki = false
        } else {
            Config.isOtp = true
            Config.isPki = false
        }
        screen.next()
    }

    Component.onCompleted: choices.selected = Config.isPki ? pkiChoice : noPkiChoice

    CustomButtonGroup {
        id: choices
    }

    Column {
        anchors.top: parent.top
        anchors.topMargin: 24
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 20

        CustomRadioButtonWithText {
            id: pkiChoice
            objectName: "methodPki"
            width: parent.width
            radioGroup: choices
            title: qsTr("С использованием PKI") + Translator.emptyString
            description: qsTr("Аутентификация происходит с использованием сертификата и закрытого ключа пользователя") + Translator.emptyString
        }
        CustomRadioButtonWithText {
            id: noPkiChoice
            objectName: "methodNoPki"
            width: parent.width
            radioGroup: choices
            title: qsTr("Без использования PKI") + Translator.emptyString
            description: qsTr("Аутентификация происходит с использованием профиля пользователя") + Translator.emptyString
        }
        CustomRadioButtonWithText {
            id: otpChoice
            objectName: "methodOtp"
            width: parent.width
            visible: Config.authIsNetwork && OTP_SUPPORT
            radioGroup: choices
            title: qsTr("OTP") + Translator.emptyString
            description: qsTr("Аутентификация происходит с использованием одноразового пароля") + Translator.emptyString
        }
    }
}
