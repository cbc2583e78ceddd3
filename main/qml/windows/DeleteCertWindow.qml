import QtQuick 2.15
import "../components"
import "../js/windows.js" as W

// Removes the current certificate and its key pair from the token once the
// PIN is known.
ModalWindow {
    id: window

    property var callback: null
    property var cancelCallback: null

    signal cancel()
    signal updateCertificates()

    objectName: "deleteCertWindow"
    title: qsTr("Удаление сертификата") + Translator.emptyString
    implicitWidth: 480
    implicitHeight: 220

    function remove() {
        if (!tokenAuthWindow.isPinEntered()) {
            W.showModalWithCallbacks(tokenAuthWindow, "", remove, null)
            return
        }
        W.showPreloader()
        const removed = CertController.removeCert(tokenAuthWindow.getPin())
        W.hidePreloader()
        if (removed) {
            window.updateCertificates()
            W.showModalNotification(qsTr("Сертификат успешно удален") + Translator.emptyString, "")
        } else if (!W.isErrorActive()) {
            W.showModalError(qsTr("Сертификат не удален") + Translator.emptyString, "")
        }
        window.cancel()
    }

    Connections {
        target: CertController
        function onError(msg) { if (window.visible) W.showModalError(msg, "") }
        function onWarning(msg) { if (window.visible) W.showModalError(msg, "") }
    }

    Text {
        objectName: "deleteCertText"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        wrapMode: Text.WordWrap
        font.pixelSize: 15
        text: qsTr("Удалить выбранный сертификат и связанные с ним ключи?") + Translator.emptyString
    }

    Row {
        anchors.bottom: parent.bottom
        anchors.right: parent.right
        spacing: 12

        CustomButton {
            objectName: "certRemove"
            primary: false
            text: qsTr("Удалить") + Translator.emptyString
            onClick: window.remove()
        }
        CustomButton {
            objectName: "certRemoveNo"
            isDefault: true
            isCancel: true
            text: qsTr("Нет") + Translator.emptyString
            onClick: {
                window.cancel()
                hideBlurs()
            }
        }
    }
}
