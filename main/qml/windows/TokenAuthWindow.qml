import QtQuick 2.15
import QtQuick.Controls 2.15
import "../components"
import "../js/windows.js" as W

// The wizard's one PIN dialog. Windows that need the token's PIN open it with
// a callback and read the PIN from it afterwards; the PIN stays in the field
// after a successful check, so one entry serves several operations until a
// failed check, an error of the token controller, a cancel or resetPin().
ModalWindow {
    id: window

    readonly property int baseWidth: 408
    readonly property int maxWidth: 600
    readonly property int promptMargin: 36

    property var callback: null
    property var cancelCallback: null
    property string tokenLabel: ""
    readonly property bool isAdmin: adminBox.checked

    signal ok()
    signal cancel()

    objectName: "tokenAuthWindow"
    title: qsTr("Аутентификация") + Translator.emptyString
    implicitWidth: baseWidth
    implicitHeight: 290

    function getPin() {
        return pinField.text
    }

    function isPinEntered() {
        return pinField.text !== ""
    }

    function resetPin() {
        pinField.text = ""
    }

    function refocus() {
        if (window.visible)
            pinField.forceActiveFocus()
    }

    function accept() {
        if (TokenController.checkPin(pinField.text, window.isAdmin)) {
            W.hideModal(window)
            window.ok()
            if (window.callback)
                window.callback()
            return
        }
        resetPin()
        if (!W.isErrorActive())
            W.showModalErrorWithCallback(qsTr("Введен некорректный PIN-код") + Translator.emptyString, "", refocus)
    }

    function reject() {
        W.hideModal(window)
        resetPin()
        window.cancel()
        if (window.cancelCallback)
            window.cancelCallback()
    }

    function fitPrompt() {
        prompt.elide = Text.ElideNone
        const wanted = Math.max(baseWidth, Math.floor(prompt.implicitWidth + 2 * promptMargin))
        if (wanted > maxWidth) {
            implicitWidth = maxWidth
            prompt.elide = Text.ElideRight
        } else {
            implicitWidth = wanted
        }
    }

    onVisibleChanged: {
        adminBox.checked = false
        if (visible) {
            fitPrompt()
            pinField.echoMode = TextInput.Password
            pinField.forceActiveFocus()
        } else {
            prompt.elide = Text.ElideNone
            tokenLabel = ""
        }
    }

    Component.onCompleted: resetPin()

    Connections {
        target: TokenController
        function onError(msg) {
            window.resetPin()
            W.showModalErrorWithCallback(msg, "", window.refocus)
        }
    }

    Text {
        id: prompt
        objectName: "tokenAuthPrompt"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: window.promptMargin - 16
        anchors.rightMargin: window.promptMargin - 16
        font.pixelSize: 15
        text: qsTr("Введите PIN-код") + Translator.emptyString
              + (window.tokenLabel !== "" ? qsTr(" для ") + Translator.emptyString + window.tokenLabel : "")
    }

    Text {
        id: pinTitle
        anchors.top: prompt.bottom
        anchors.topMargin: 16
        anchors.left: pinField.left
        font.pixelSize: 13
        color: "#555555"
        text: qsTr("PIN-код") + Translator.emptyString
    }

    CustomTextField {
        id: pinField
        objectName: "tokenAuthPin"
        anchors.top: pinTitle.bottom
        anchors.topMargin: 4
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: window.promptMargin - 16
        anchors.rightMargin: window.promptMargin - 16
        echoMode: TextInput.Password
        maximumLength: 255
        selectByMouse: true
        Keys.onReturnPressed: window.accept()
        Keys.onEnterPressed: window.accept()
    }

    CustomCheckBoxWithText {
        id: adminBox
        objectName: "tokenAuthAdmin"
        anchors.top: pinField.bottom
        anchors.topMargin: 14
        anchors.left: pinField.left
        anchors.right: pinField.right
        text: qsTr("Использовать PIN-код администратора") + Translator.emptyString
        onCheckedChanged: pinField.forceActiveFocus()
    }

    Row {
        anchors.bottom: parent.bottom
        anchors.right: parent.right
        spacing: 12

        CustomButton {
            objectName: "tokenAuthOk"
            isDefault: true
            text: qsTr("Да") + Translator.emptyString
            onClick: window.accept()
        }
        CustomButton {
            objectName: "tokenAuthCancel"
            isCancel: true
            text: qsTr("Отмена") + Translator.emptyString
            color: "white"
            textColor: "#2a72c7"
            onClick: window.reject()
        }
    }
}
