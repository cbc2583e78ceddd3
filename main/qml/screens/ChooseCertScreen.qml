import QtQuick 2.15
import QtQuick.Controls 2.15
import Config 1.0
import "../components"
import "../js/windows.js" as W

// The certificates of the chosen token, CA and bound ones included: one is
// chosen as the current certificate, new ones are created and the current
// one removed in their windows, and its details shown; next leads to the
// binding of certificates to users.
ScreenFrame {
    id: screen

    property int selectedRow: -1
    property string tokenLabel: ""

    signal next()
    signal back()

    title: qsTr("Выбран электронный ключ с меткой ") + Translator.emptyString + tokenLabel
    onBackClicked: screen.back()
    onNextClicked: goNext()

    function refresh() {
        CertTableController.updateModel()
    }

    function selectRow(row) {
        selectedRow = row
        CertTableController.setCurrentCert(row)
    }

    function rowsChanged() {
        selectRow(CertTableModel.rowCount() > 0 ? 0 : -1)
    }

    // An error of the list's own refresh must not start another refresh.
    function showError(msg) {
        if (screen.visible)
            W.showModalErrorWithCallback(msg, rightArea, function() { screen.back() })
    }

    function goNext() {
        if (selectedRow < 0 || CertTableModel.rowCount() === 0) {
            W.showModalError(qsTr("Не выбран сертификат!") + Translator.emptyString, rightArea)
            return
        }
        screen.next()
    }

    // Runs the action once the token's PIN is known.
    function withPin(action) {
        if (tokenAuthWindow.isPinEntered())
            action()
        else
            W.showModalWithCallbacks(tokenAuthWindow, rightArea, action, null)
    }

    function createCert() {
        withPin(function() { W.showModal(createCertWindow, rightArea) })
    }

    function removeCert() {
        if (CertTableController.getCurrentCert() === "") {
            W.showModalError(qsTr("Сертификат не выбран") + Translator.emptyString, rightArea)
            return
        }
        withPin(function() { W.showModal(deleteCertWindow, rightArea) })
    }

    function showInfo() {
        if (selectedRow >= 0) {
            W.showModal(certInfoWindow, rightArea)
            return
        }
        if (!W.isErrorActive())
            W.showModalError(qsTr("Не выбран сертификат!") + Translator.emptyString, rightArea)
        refresh()
    }

    Component.onCompleted: {
        deleteCertWindow.updateCertificates.connect(refresh)
        CertController.error.connect(showError)
        CertController.warning.connect(showError)
        CertTableController.error.connect(showError)
        CertTableController.startUpdateProcess.connect(showBusy)
        CertTableController.finishUpdateProcess.connect(hideBusy)
        Config.updateCertsData.connect(refresh)
        tokenLabel = CertTableController.getTokenLabel()
        refresh()
    }
    Component.onDestruction: {
        deleteCertWindow.updateCertificates.disconnect(refresh)
        CertController.error.disconnect(showError)
        CertController.warning.disconnect(showError)
        CertTableController.error.disconnect(showError)
        CertTableController.startUpdateProcess.disconnect(showBusy)
        CertTableController.finishUpdateProcess.disconnect(hideBusy)
        Config.updateCertsData.disconnect(refresh)
    }

    Connections {
        target: Translator
        function onLanguageChanged() { BindCertTableModel.updateTranlation() }
    }

    function showBusy() { busy.running = true }
    function hideBusy() { busy.running = false }

    Text {
        objectName: "certsFoundText"
        anchors.top: parent.top
        anchors.topMargin: 8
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
        anchors.top: parent.top
        anchors.right: parent.right
        spacing: 6

        CustomButton {
            objectName: "createCertButton"
            implicitWidth: 40
            text: "+"
            CustomToolTip { toolTip: qsTr("Создание нового сертификата") + Translator.emptyString; action: screen.createCert }
        }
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
                action: function() { W.showModal(tokenEjectActionWindow, rightArea) }
            }
        }
    }

    CertTable {
        id: certTable
        objectName: "certTable"
        anchors.top: actions.bottom
        anchors.topMargin: 12
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        model: CertTableModel
        rowPrefix: "cert"
        selectedRow: screen.selectedRow
        onRowChosen: function(row) { screen.selectRow(row) }
        onRowDoubleClicked: {
            screen.selectRow(row)
            screen.goNext()
        }
        onCountChanged: screen.rowsChanged()
    }

    BusyIndicator {
        id: busy
        objectName: "certBusyIndicator"
        anchors.centerIn: parent
        running: false
    }
}
