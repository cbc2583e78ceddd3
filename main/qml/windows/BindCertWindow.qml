import QtQuick 2.15
import QtQuick.Controls 2.15
import "../components"
import "../js/windows.js" as W

// Binds one of the token's certificates that is neither a CA certificate
// nor bound yet to the account of a row of the binding list, then gives
// the account the chosen logon policy.
ModalWindow {
    id: window

    property int userRow: -1
    property int currentRow: -1

    signal cancel()
    signal updateCertUserTable()

    objectName: "bindCertWindow"
    title: qsTr("Привязка сертификата") + Translator.emptyString
    implicitWidth: 620
    implicitHeight: 450
    radius: 12
    border.color: "#E74117"

    // Presets the choice: 0 both, 1 PIN only, 2 password only.
    function updatePolicy(policy) {
        if (policy === 0)
            bothButton.checked = true
        else if (policy === 1)
            pinButton.checked = true
        else if (policy === 2)
            passwordButton.checked = true
    }

    function chosenPolicy() {
        if (passwordButton.checked)
            return ProfileController.passwordOnlyPolicy()
        if (pinButton.checked)
            return ProfileController.tokenOnlyPolicy()
        if (bothButton.checked)
            return ProfileController.bothPolicy()
        return ProfileController.undefinedPolicy()
    }

    function apply() {
        const username = BindCertTableController.getCurrentUser(userRow)
        if (currentRow < 0) {
            W.showModalError(qsTr("Сертификат не выбран") + Translator.emptyString, window)
            return
        }
        W.showPreloader()
        const bound = ChooseCertTableController.bindCert(username, ProxyCertTableModel.trueRow(currentRow))
        W.hidePreloader()
        if (bound) {
            W.showPreloader()
            BindCertTableController.setAuthPolicy(userRow, chosenPolicy())
            window.updateCertUserTable()
            W.hidePreloader()
            window.cancel()
        } else if (!W.isErrorActive()) {
            W.showModalError(qsTr("Сертификат не привязан") + Translator.emptyString, window)
        }
    }

    function rowsChanged() {
        currentRow = certTable.count === 1 ? 0 : -1
    }

    function showError(msg) {
        if (window.visible)
            W.showModalError(msg, window)
    }

    onVisibleChanged: {
        if (!visible)
            return
        // Reading the token refills the choice model as well (the two
        // follow every read together).
        CertTableController.updateModel()
        ChooseCertTableController.updateModel()
        rowsChanged()
    }

    Component.onCompleted: {
        ChooseCertTableController.error.connect(showError)
        BindCertTableController.error.connect(showError)
    }

    Text {
        id: heading
        objectName: "bindCertTitle"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        font.pixelSize: 15
        font.bold: true
        text: qsTr("Управление сертификатами пользователя") + Translator.emptyString
    }

    CertTable {
        id: certTable
        objectName: "bindCertTable"
        anchors.top: heading.bottom
        anchors.topMargin: 8
        anchors.left: parent.left
        anchors.right: parent.right
        height: 170
        model: ProxyCertTableModel
        rowPrefix: "bindCert"
        selectedRow: window.currentRow
        onRowChosen: function(row) { window.currentRow = row }
        onCountChanged: window.rowsChanged()
    }

    Text {
        id: policyCaption
        anchors.top: certTable.bottom
        anchors.topMargin: 10
        anchors.left: parent.left
        font.pixelSize: 14
        text: qsTr("Политики для входа в систему:") + Translator.emptyString
    }

    ButtonGroup { id: policyGroup }

    Column {
        anchors.top: policyCaption.bottom
        anchors.left: parent.left
        RadioButton {
            id: bothButton
            objectName: "bindPolicyBoth"
            ButtonGroup.group: policyGroup
            text: qsTr("По паролю или PIN-коду") + Translator.emptyString
        }
        RadioButton {
            id: pinButton
            objectName: "bindPolicyPin"
            ButtonGroup.group: policyGroup
            text: qsTr("Только по PIN-коду") + Translator.emptyString
        }
        RadioButton {
            id: passwordButton
            objectName: "bindPolicyPassword"
            ButtonGroup.group: policyGroup
            text: qsTr("Только по паролю") + Translator.emptyString
        }
    }

    Row {
        anchors.bottom: parent.bottom
        anchors.right: parent.right
        spacing: 12

        CustomButton {
            objectName: "bindCertApply"
            isDefault: true
            implicitWidth: 108
            implicitHeight: 36
            text: qsTr("Применить") + Translator.emptyString
            onClick: window.apply()
        }
        CustomButton {
            objectName: "bindCertCancel"
            isCancel: true
            implicitWidth: 96
            implicitHeight: 36
            color: "white"
            textColor: "#2a72c7"
            text: qsTr("Отмена") + Translator.emptyString
            onClick: window.cancel()
        }
    }
}
