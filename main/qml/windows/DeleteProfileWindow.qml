import QtQuick 2.15
import "../components"
import "../js/windows.js" as W

// Removes the selected profile from the token once the PIN is known.
ModalWindow {
    id: window

    signal cancel()
    signal updateProfiles()
    signal success(string msg)
    signal error(string msg)

    objectName: "deleteProfileWindow"
    title: qsTr("Удаление профиля") + Translator.emptyString
    implicitWidth: 480
    implicitHeight: 220

    function remove() {
        if (!tokenAuthWindow.isPinEntered()) {
            W.showModalWithCallbacks(tokenAuthWindow, "", remove, null)
            return
        }
        W.showPreloader()
        const removed = ProfileController.removeProfile(tokenAuthWindow.getPin())
        W.hidePreloader()
        if (removed) {
            window.updateProfiles()
            W.showModalNotification(qsTr("Профиль успешно удален") + Translator.emptyString, "")
            W.hideModal(window)
        } else if (!W.isErrorActive()) {
            W.showModalError(qsTr("Профиль не удален") + Translator.emptyString, "")
        }
    }

    onVisibleChanged: {
        if (visible)
            question.text = qsTr("Удалить выбранный профиль ") + Translator.emptyString
                    + ProfileTableController.getCurrentProfileUserName() + "?"
    }

    Connections {
        target: ProfileController
        function onError(msg) { if (window.visible) W.showModalError(msg, "") }
        function onWarning(msg) { if (window.visible) W.showModalError(msg, "") }
    }

    Text {
        id: question
        objectName: "deleteProfileText"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        wrapMode: Text.WordWrap
        font.pixelSize: 15
    }

    Row {
        anchors.bottom: parent.bottom
        anchors.right: parent.right
        spacing: 12

        CustomButton {
            objectName: "profileRemove"
            primary: false
            text: qsTr("Удалить") + Translator.emptyString
            onClick: window.remove()
        }
        CustomButton {
            objectName: "profileRemoveNo"
            isDefault: true
            isCancel: true
            text: qsTr("Нет") + Translator.emptyString
            onClick: window.cancel()
        }
    }
}
