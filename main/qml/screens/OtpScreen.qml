import QtQuick 2.15
import QtQuick.Controls 2.15
import Config 1.0
import "../components"
import "../js/windows.js" as W

// Where the OTP logon module finds the authentication server and how it
// treats users the server does not know. A first set-up starts from the
// defaults and the domain's DNS server; changing the settings starts from the
// stored file, so that "next" alone never replaces them with defaults.
ScreenFrame {
    id: screen

    signal next()
    signal back()

    // OTP added to a network logon already set up: the PAM stack stays.
    property bool isNetworkAuthAlreadySet: false
    readonly property var listOfTextElements: [addressField, portField, systemIdField]

    title: qsTr("Настройка OTP-аутентификации") + Translator.emptyString
    onBackClicked: screen.back()
    onNextClicked: screen.accept()

    function selectEndpoint(path) {
        for (let i = 0; i < endpointModel.count; ++i) {
            if (endpointModel.get(i).text === path) {
                endpointBox.currentIndex = i
                return
            }
        }
        endpointModel.append({"text": path})
        endpointBox.currentIndex = endpointModel.count - 1
    }

    // A typed endpoint joins the list once it is a value the module can use.
    function commitEndpoint() {
        const path = endpointBox.editText
        if (path !== "" && ConfigurationController.otpValueProblem(path) === "")
            selectEndpoint(path)
    }

    function load() {
        endpointModel.clear()
        const paths = ConfigurationController.getOtpPathsToApiEndpoint()
        for (let i = 0; i < paths.length; ++i)
            endpointModel.append({"text": paths[i]})
        endpointBox.currentIndex = endpointModel.count > 0 ? 0 : -1
        passIfUserNotFound.checked = ConfigurationController.getOtpPassIfUserNotFound()
        passIfTokensNotFound.checked = ConfigurationController.getOtpPassIfTokensNotFound()

        const stored = Config.isChangePolicy ? ConfigurationController.getOtpSettings() : null
        if (stored !== null && stored.exists) {
            addressField.text = stored.host
            portField.text = stored.port
            protocolBox.currentIndex = stored.protocol === "HTTPS" ? 1 : 0
            systemIdField.text = stored.systemId
            if (stored.currentPathToApiEndpoint !== "")
                selectEndpoint(stored.currentPathToApiEndpoint)
            return
        }
        portField.text = "8008"
        protocolBox.currentIndex = 0
        systemIdField.text = "Drovak"
        W.showPreloader()
        addressField.text = ConfigurationController.getIpDomainServer()
        W.hidePreloader()
    }

    // The first value the module would receive altered, as a message.
    function valueProblem() {
        const fields = [[qsTr("SystemId") + Translator.emptyString, systemIdField.text],
                        [qsTr("Endpoint") + Translator.emptyString, endpointBox.editText]]
        for (let i = 0; i < fields.length; ++i) {
            const problem = ConfigurationController.otpValueProblem(fields[i][1])
            if (problem !== "")
                return qsTr("Поле \"%1\": %2").arg(fields[i][0]).arg(problem) + Translator.emptyString
        }
        const portProblem = ConfigurationController.otpPortProblem(portField.text)
        if (portProblem !== "")
            return qsTr("Поле \"%1\": %2").arg(qsTr("Порт") + Translator.emptyString).arg(portProblem) + Translator.emptyString
        return ""
    }

    function accept() {
        commitEndpoint()
        const check = SystemController.checkHostname(addressField.text)
        if (check.Error) {
            W.showModalError(check.ErrMsg, rightArea)
            return
        }
        if (portField.text === "") {
            W.showModalError(qsTr("Поле \"Порт\" не должно быть пустым!\n") + qsTr("Введите порт.") + Translator.emptyString, rightArea)
            return
        }
        if (systemIdField.text === "") {
            W.showModalError(qsTr("Поле \"SystemId\" не должно быть пустым!\n") + qsTr("Введите наименование SystemId.")
                             + Translator.emptyString, rightArea)
            return
        }
        const problem = valueProblem()
        if (problem !== "") {
            W.showModalError(problem, rightArea)
            return
        }
        if (check.Warning)
            W.showConfirmation(check.ErrMsg, rightArea, save, null)
        else
            save()
    }

    function save() {
        // A refusal or a failed write is on screen through the error signal.
        if (!ConfigurationController.saveOtpSettings(true, addressField.text, portField.text, protocolBox.currentText,
                                                     systemIdField.text, endpointModel, endpointBox.editText,
                                                     passIfUserNotFound.checked, passIfTokensNotFound.checked))
            return
        if (!screen.isNetworkAuthAlreadySet) {
            W.showPreloader()
            ConfigurationController.enableNetworkOtpAuth()
            W.hidePreloader()
        }
        screen.next()
    }

    Component.onCompleted: load()

    Connections {
        target: ConfigurationController
        enabled: screen.visible
        function onError(msg) { W.showModalError(msg, rightArea) }
    }

    ListModel {
        id: endpointModel
    }

    Flickable {
        anchors.fill: parent
        contentHeight: form.height
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: form
            width: parent.width
            spacing: 12

            Text {
                font.pixelSize: 15
                font.bold: true
                text: qsTr("Адрес Kelvor-сервера") + Translator.emptyString
            }
            Row {
                width: parent.width
                spacing: 16

                CustomTextArea {
                    id: addressField
                    objectName: "otpAddress"
                    width: parent.width - portField.width - parent.spacing
                    title: qsTr("IP адрес или имя (hostname) целевого рабочего места") + Translator.emptyString
                    actionOnCompleted: screen.accept
                }
                CustomTextArea {
                    id: portField
                    objectName: "otpPort"
                    width: 110
                    title: qsTr("Порт") + Translator.emptyString
                    validator: RegularExpressionValidator { regularExpression: /[0-9]{0,5}/ }
                    actionOnCompleted: screen.accept
                }
            }
            Row {
                width: parent.width
                spacing: 16

                CustomComboBox {
                    id: protocolBox
                    objectName: "otpProtocol"
                    width: 140
                    title: qsTr("Протокол") + Translator.emptyString
                    model: ["HTTP", "HTTPS"]
                }
                Column {
                    width: parent.width - protocolBox.width - parent.spacing
                    spacing: 6

                    Text {
                        font.pixelSize: 14
                        text: qsTr("Endpoint") + Translator.emptyString
                    }
                    ComboBox {
                        id: endpointBox
                        objectName: "otpEndpoint"
                        width: parent.width
                        editable: true
                        model: endpointModel
                        textRole: "text"
                        font.pixelSize: 14
                        onAccepted: screen.commitEndpoint()
                        background: Rectangle {
                            implicitWidth: 200
                            implicitHeight: 36
                            radius: 4
                            color: "white"
                            border.color: (endpointBox.hovered || endpointBox.activeFocus) ? "#2a72c7" : "#8a8a8a"
                        }
                        onActiveFocusChanged: if (!activeFocus) screen.commitEndpoint()
                    }
                }
            }
            Text {
                width: parent.width
                wrapMode: Text.WordWrap
                font.pixelSize: 14
                text: qsTr("SystemId – строковый идентификатор внешней системы") + Translator.emptyString
            }
            CustomTextArea {
                id: systemIdField
                objectName: "otpSystemId"
                width: parent.width / 2
                title: qsTr("SystemId") + Translator.emptyString
                actionOnCompleted: screen.accept
            }
            CustomCheckBoxWithText {
                id: passIfUserNotFound
                objectName: "otpPassIfUserNotFound"
                width: parent.width
                text: qsTr("Разрешать авторизацию по доменному паролю, если пользователя нет в Kelvor") + Translator.emptyString
            }
            CustomCheckBoxWithText {
                id: passIfTokensNotFound
                objectName: "otpPassIfTokensNotFound"
                width: parent.width
                text: qsTr("Разрешать авторизацию по доменному паролю, если для пользователя заблокированы все токены")
                      + Translator.emptyString
            }
        }
    }
}
