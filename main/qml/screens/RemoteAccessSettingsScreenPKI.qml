import QtQuick 2.15
import QtQuick.Controls 2.15
import "../components"
import "../js/windows.js" as W

// A launcher for a remote-desktop session by smart card: the chosen
// certificate gives the user and the domain, the fields the target.
ScreenFrame {
    id: screen

    property int selectedRow: -1
    // The chosen certificate's id while the table is refilled: the launcher
    // is made for the certificate the user chose, not for whatever row a
    // refresh leaves at its place.
    property string chosenCert: ""

    signal next()
    signal back()

    title: qsTr("Настройка удаленного доступа") + Translator.emptyString
    onBackClicked: screen.back()
    onNextClicked: makeLauncher()

    function refresh() {
        CertTableController.updateModel()
    }

    function selectRow(row) {
        selectedRow = row
        CertTableController.setCurrentCert(row)
    }

    // A row chosen by the user, by a click or the keys.
    function chooseRow(row) {
        selectRow(row)
        chosenCert = CertTableController.getCurrentCert()
    }

    // The chosen certificate's row; the first row when it is no longer
    // listed, -1 in an empty table.
    function rowsChanged() {
        const row = CertTableController.rowOfCert(chosenCert)
        selectRow(row >= 0 ? row : (CertTableModel.rowCount() > 0 ? 0 : -1))
    }

    function updateFinished() {
        rowsChanged()
        chosenCert = CertTableController.getCurrentCert()
    }

    function showError(msg) {
        if (!screen.visible)
            return
        W.showModalError(msg, rightArea)
        refresh()
    }

    function makeLauncher() {
        const check = SystemController.checkHostname(fields.address)
        if (check.Error) {
            W.showModalError(check.ErrMsg, rightArea)
            return
        }
        if (check.Warning)
            W.showConfirmation(check.ErrMsg, rightArea, checkCertificate, null)
        else
            checkCertificate()
    }

    function checkCertificate() {
        if (fields.pathError() !== "") {
            W.showModalError(fields.pathError(), rightArea)
            return
        }
        // A token with one certificate needs no choice.
        if (CertTableModel.rowCount() === 1)
            selectRow(0)
        if (selectedRow < 0 || CertTableModel.rowCount() === 0) {
            W.showModalError(qsTr("Не выбран сертификат!") + Translator.emptyString, rightArea)
            return
        }
        const path = fields.launcherPath()
        if (SystemController.isFileExists(path))
            W.showConfirmation(qsTr("Такой ярлык уже существует. Хотите его переписать?") + Translator.emptyString,
                               rightArea, function() { warnSeveral(path) }, null, true)
        else
            warnSeveral(path)
    }

    function warnSeveral(path) {
        if (CertTableModel.rowCount() > 1)
            W.showModalNotificationWithCallback(qsTr("На электронном ключе Orvane больше одного сертификата! Автоматическая аутентификация не будет выполнена") + Translator.emptyString,
                                                rightArea, function() { write(path) })
        else
            write(path)
    }

    function write(path) {
        const user = CertController.getInfo("username")
        const component = CertController.getInfo("domainComponent")
        const host = component !== "" ? component : CertController.getInfo("domain")
        if (ConfigurationController.generateRemoteControlShortcut(user, host, fields.address, fields.port, path, true)) {
            let text = qsTr("Ярлык для запуска удаленной сессии создан") + Translator.emptyString + "\n\n" + path
            if (ConfigurationController.isUbuntu())
                text += "\n\n" + qsTr("Нажмите на ярлыке правой кнопкой мыши и выберите 'Разрешить запуск'") + Translator.emptyString
            W.showModalNotificationWithCallback(text, rightArea, function() { screen.next() })
            return
        }
        if (W.isErrorActive())
            return
        W.showModalError(host === "" ? qsTr("На сертификате отсутствует название домена") + Translator.emptyString
                                     : qsTr("Ярлык для запуска удаленной сессии не создан") + Translator.emptyString, rightArea)
    }

    function removeCert() {
        if (CertTableController.getCurrentCert() === "") {
            W.showModalError(qsTr("Сертификат не выбран") + Translator.emptyString, rightArea)
            return
        }
        if (tokenAuthWindow.isPinEntered())
            W.showModal(deleteCertWindow, rightArea)
        else
            W.showModalWithCallbacks(tokenAuthWindow, rightArea, function() { W.showModal(deleteCertWindow, rightArea) }, null)
    }

    function showInfo() {
        if (selectedRow < 0) {
            W.showModalError(qsTr("Не выбран сертификат!") + Translator.emptyString, rightArea)
            return
        }
        W.showModal(certInfoWindow, rightArea)
    }

    // Called by the main window whenever the screen is shown.
    function updateScreen() {
        refresh()
        fields.reset()
    }

    Component.onCompleted: {
        CertTableController.finishUpdateProcess.connect(updateFinished)
        deleteCertWindow.updateCertificates.connect(refresh)
        CertController.error.connect(showError)
        CertController.warning.connect(showError)
        SystemController.warning.connect(showError)
    }
    Component.onDestruction: {
        CertTableController.finishUpdateProcess.disconnect(updateFinished)
        deleteCertWindow.updateCertificates.disconnect(refresh)
        CertController.error.disconnect(showError)
        CertController.warning.disconnect(showError)
        SystemController.warning.disconnect(showError)
    }

    RemoteShortcutFields {
        id: fields
        anchors.top: parent.top
        anchors.left: parent.left
        onAccepted: screen.makeLauncher()
    }

    Text {
        id: tokenLine
        objectName: "remoteTokenLabel"
        anchors.top: fields.bottom
        anchors.topMargin: 12
        font.pixelSize: 14
        text: qsTr("Выбран электронный ключ с меткой ") + Translator.emptyString + TokenController.getCurrentTokenLabel()
    }

    Text {
        objectName: "certsFoundText"
        anchors.top: actions.top
        anchors.left: parent.left
        anchors.right: actions.left
        wrapMode: Text.WordWrap
        font.pixelSize: 14
        opacity: 0.62
        text: certTable.count > 0
              ? qsTr("Обнаружены следующие сертификаты:") + Translator.emptyString
              : qsTr("На электронном ключе не обнаружено сертификатов. \nСоздайте новый сертификат") + Translator.emptyString
    }

    Row {
        id: actions
        anchors.top: tokenLine.bottom
        anchors.topMargin: 8
        anchors.right: parent.right
        spacing: 6

        CustomButton {
            objectName: "removeCertButton"
            implicitWidth: 40
            text: "−"
            CustomToolTip { toolTip: qsTr("Удалить выбранный сертификат") + Translator.emptyString; action: screen.removeCert }
        }
        CustomButton {
            objectName: "certInfoButton"
            implicitWidth: 40
            text: "i"
            CustomToolTip { toolTip: qsTr("О сертификате") + Translator.emptyString; action: screen.showInfo }
        }
        CustomButton {
            objectName: "tokenEjectButton"
            implicitWidth: 40
            text: "⏏"
            CustomToolTip {
                toolTip: qsTr("Действия при извлечении электронного ключа Orvane") + Translator.emptyString
                action: function() { W.showModal(tokenEjectActionRemoteWindow, rightArea) }
            }
        }
    }

    CertTable {
        id: certTable
        objectName: "certTable"
        anchors.top: actions.bottom
        anchors.topMargin: 8
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        model: CertTableModel
        rowPrefix: "cert"
        selectedRow: screen.selectedRow
        onRowChosen: function(row) { screen.chooseRow(row) }
        onRowDoubleClicked: {
            screen.chooseRow(row)
            screen.makeLauncher()
        }
        onCountChanged: screen.rowsChanged()
    }
}
