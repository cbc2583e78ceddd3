import QtQuick 2.15
import QtQuick.Controls 2.15
import NetPki.CertsType 1.0
import "../components"
import "../js/windows.js" as W

// Picks one user certificate of the tokens, to be checked against the roots
// chosen on the network settings screen before the set-up trusts them.
ModalWindow {
    id: window

    property var callback: null
    property alias currentIndex: userCerts.currentIndex

    signal ok()
    signal cancel()

    objectName: "chainVerificationWindow"
    title: qsTr("Выберите пользовательский сертификат") + Translator.emptyString
    implicitWidth: 620
    implicitHeight: 220

    // The list may have been refilled while the window was hidden.
    onVisibleChanged: if (visible && userCerts.currentIndex < 0 && userCerts.count > 0) userCerts.currentIndex = 0

    // A token plugged in while the window is up: its certificates are read
    // again and the first is chosen.
    function refresh() {
        updateButton.active = false
        W.showPreloader()
        NetPkiController.fillCertsModelFromTokens(NetPkiCertsType.UserCerts)
        userCerts.currentIndex = userCerts.count > 0 ? 0 : -1
        W.hidePreloader()
        updateButton.active = true
    }

    Column {
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 8

        Text {
            font.pixelSize: 13
            color: "#555555"
            text: qsTr("Сертификат") + Translator.emptyString
        }
        Row {
            width: parent.width
            spacing: 12
            ComboBox {
                id: userCerts
                objectName: "userCertsBox"
                width: parent.width - updateButton.width - parent.spacing
                model: UserCertsListModel
                textRole: "name"
                displayText: count === 0 ? qsTr("< Нет данных >") + Translator.emptyString : currentText
            }
            CustomButton {
                id: updateButton
                objectName: "chainVerificationUpdate"
                anchors.verticalCenter: userCerts.verticalCenter
                text: qsTr("Обновить") + Translator.emptyString
                onClick: if (active) window.refresh()
            }
        }
    }

    Row {
        anchors.bottom: parent.bottom
        anchors.right: parent.right
        spacing: 12

        CustomButton {
            objectName: "chainVerificationOk"
            isDefault: true
            active: userCerts.count > 0 && userCerts.currentIndex >= 0
            text: qsTr("Ok") + Translator.emptyString
            onClick: if (active) window.ok()
        }
        CustomButton {
            objectName: "chainVerificationCancel"
            isCancel: true
            text: qsTr("Отмена") + Translator.emptyString
            onClick: window.cancel()
        }
    }
}
