import QtQuick 2.15
import QtQuick.Controls 2.15
import "../components"
import "../js/windows.js" as W

// A new password for one user, typed by the administrator: it replaces the
// account's password (with no maximum age) and, when the opener asks for it,
// the password of the selected token profile, which then counts as typed.
// For a token user nothing is changed without the token's PIN. The main
// window hides the window and runs `callback` on ok, `cancelCallback` on
// cancel.
ModalWindow {
    id: window

    property alias singleUser: userField.text
    property bool isNotToken: false
    // Set by the profile screen's policy change: the profile on the token
    // must keep working with the password the user now knows.
    property bool replaceOnToken: false
    // False for the switch-off walk: the account keeps its token policy
    // until the logon itself is switched off, so a walk stopped later leaves
    // every user logging on as before.
    property bool leavesPolicyGroups: true
    property var callback: null
    property var cancelCallback: null

    signal ok()
    signal cancel()

    objectName: "changePasswordWindow"
    title: qsTr("Изменение пароля пользователя") + Translator.emptyString
    implicitWidth: 480
    implicitHeight: 280

    function resetRequest() {
        isNotToken = false
        replaceOnToken = false
        leavesPolicyGroups = true
    }

    // The window stays on the same request for another try.
    function fail(message) {
        if (!W.isErrorActive())
            W.showModalError(message, "")
    }

    // A token profile's password is never changed without its PIN: with
    // no-PKI logon in force the plain dialogue would hand the new password
    // to the token as a PIN, and otherwise the token would keep the old one
    // while the change is reported done. Without a PIN the window closes.
    function askPin(then) {
        W.showModalWithCallbacks(tokenAuthWindow, "", then, function() { window.reject() })
    }

    function accept() {
        if (!isNotToken && !tokenAuthWindow.isPinEntered()) {
            askPin(window.accept)
            return
        }
        W.showPreloader()
        // With no-PKI logon in force the token's password change comes first
        // in the password stack: only the PIN-aware dialogue keeps it from
        // taking the new password for a PIN.
        const pin = isNotToken ? "" : tokenAuthWindow.getPin()
        const changed = ProfileController.changeAccountPassword(pin, singleUser, passwordField.text)
        const onToken = !changed || !replaceOnToken || ProfileController.editProfileInToken(pin, passwordField.text, false)
        // A password the user now types ends the token policy, but only once
        // it is in place: an account taken out of the groups before a failed
        // change could log on neither with the PIN nor with a password it
        // knows. Whoever opened the window sets the new policy afterwards.
        if (changed && onToken && leavesPolicyGroups)
            NoTokenTableController.clearAuthPolicy(singleUser)
        W.hidePreloader()
        if (!changed || !onToken) {
            fail(qsTr("Непредвиденная ошибка в процессе изменения пароля.") + Translator.emptyString)
            return
        }
        if (!ProfileController.setUserPasswordChangePeriod(singleUser, -1)) {
            fail(qsTr("Непредвиденная ошибка в процессе изменения срока действия пароля") + Translator.emptyString)
            return
        }
        resetRequest()
        window.ok()
    }

    function reject() {
        resetRequest()
        window.cancel()
    }

    onVisibleChanged: {
        if (!visible)
            return
        passwordField.text = ""
        passwordField.forceActiveFocus()
        if (!tokenAuthWindow.isPinEntered() && !isNotToken)
            askPin(function() { passwordField.forceActiveFocus() })
    }

    Connections {
        target: ProfileController
        function onError(msg) { if (window.visible) W.showModalError(msg, "") }
        function onWarning(msg) { if (window.visible) W.showModalError(msg, "") }
    }

    Column {
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 6

        Text { font.pixelSize: 13; color: "#555555"; text: qsTr("Имя пользователя") + Translator.emptyString }
        CustomTextField {
            id: userField
            objectName: "changePasswordUser"
            width: parent.width
            enabled: false
        }
        Text { font.pixelSize: 13; color: "#555555"; text: qsTr("Пароль") + Translator.emptyString }
        CustomTextField {
            id: passwordField
            objectName: "changePasswordPassword"
            width: parent.width
            echoMode: TextInput.Password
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
            objectName: "changePasswordYes"
            isDefault: true
            text: qsTr("Да") + Translator.emptyString
            onClick: window.accept()
        }
        CustomButton {
            objectName: "changePasswordCancel"
            isCancel: true
            color: "white"
            textColor: "#2a72c7"
            text: qsTr("Отмена") + Translator.emptyString
            onClick: window.reject()
        }
    }
}
