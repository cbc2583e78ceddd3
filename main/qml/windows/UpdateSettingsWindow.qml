import QtQuick 2.15
import "../components"
import "../js/windows.js" as W

// Where the update check asks for a newer version, and whether it asks at
// every start. The fields show the stored values when the window is made and
// again after "Отмена".
ModalWindow {
    id: window

    property var callback: null
    property var cancelCallback: null
    readonly property var listOfTextElements: [addressField, portField]

    signal ok()
    signal cancel()

    title: qsTr("Настройка обновления ПО") + Translator.emptyString
    implicitWidth: 480
    implicitHeight: 330

    function refresh() {
        addressField.text = ConfigurationController.getUpdateServerIP()
        portField.text = ConfigurationController.getUpdateServerPort()
        autoUpdateBox.checked = ConfigurationController.getUpdateEnableAutoupdate()
    }

    // Four numbers 0-255 without leading zeros, or labels of letters, digits
    // and "-" (not at either end) joined by dots.
    function isServerAddress(text) {
        const ipv4 = /^((25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])\.){3}(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])$/
        const label = /^[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?$/
        return ipv4.test(text) || text.split(".").every(function(part) { return label.test(part) })
    }

    function accept() {
        if (addressField.text === "") {
            W.showModalError(qsTr("Не задан адрес") + Translator.emptyString, "")
        } else if (portField.text === "") {
            W.showModalError(qsTr("Не задан порт") + Translator.emptyString, "")
        } else if (!isServerAddress(addressField.text)) {
            W.showModalError(qsTr("Ошибка в адресе") + Translator.emptyString, "")
        } else if (ConfigurationController.enableUpdate(addressField.text, portField.text, autoUpdateBox.checked)) {
            // A failed write is on screen through the controller's error.
            W.hideModal(window)
            window.ok()
        }
    }

    Component.onCompleted: refresh()

    ControllerErrors {
        target: ConfigurationController
        view: window
    }

    Column {
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 14

        CustomTextArea {
            id: addressField
            objectName: "updateServerAddress"
            width: parent.width
            title: qsTr("Адрес сервера") + Translator.emptyString
            actionOnCompleted: window.accept
        }
        CustomTextArea {
            id: portField
            objectName: "updateServerPort"
            width: 140
            title: qsTr("Порт сервера") + Translator.emptyString
            validator: RegularExpressionValidator {
                regularExpression: /[0-9]{1,4}|[1-5][0-9]{4}|6[0-4][0-9]{3}|65[0-4][0-9]{2}|655[0-2][0-9]|6553[0-5]/
            }
            actionOnCompleted: window.accept
        }
        CustomCheckBoxWithText {
            id: autoUpdateBox
            objectName: "updateAutoCheck"
            width: parent.width
            text: qsTr("Проверять наличие обновления при запуске ПО") + Translator.emptyString
        }
    }

    Row {
        anchors.bottom: parent.bottom
        anchors.right: parent.right
        spacing: 12

        CustomButton {
            objectName: "updateSettingsOk"
            isDefault: true
            text: qsTr("OK") + Translator.emptyString
            onClick: window.accept()
        }
        CustomButton {
            objectName: "updateSettingsCancel"
            isCancel: true
            text: qsTr("Отмена") + Translator.emptyString
            color: "white"
            textColor: "#2a72c7"
            onClick: window.cancel()
        }
    }
}
