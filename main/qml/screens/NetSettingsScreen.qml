import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Dialogs 1.3
import NetPki.CertsType 1.0
import "../components"
import "../js/windows.js" as W

// Network logon with certificates: the root certificates the domain's logon
// will trust come from the tokens, from files or from the FreeIPA server;
// Active Directory also needs the KDC names. "Next" runs the set-up.
ScreenFrame {
    id: screen

    signal next()
    signal back()

    title: qsTr("Настройка сетевой аутентификации") + Translator.emptyString
    onBackClicked: screen.back()
    onNextClicked: screen.checkConfirmation()

    readonly property bool isAD: ConfigurationController.isAD()
    // The chosen source's radio button, by name.
    readonly property string source: sources.selected ? sources.selected.objectName : ""

    function refreshTokens() {
        W.showPreloader()
        NetPkiController.fillCertsModelFromTokens(NetPkiCertsType.UserCerts)
        NetPkiController.fillCertsModelFromTokens(NetPkiCertsType.IssCerts)
        W.hidePreloader()
    }

    Component.onCompleted: {
        FilesListModel.clear()
        domainUserAuthWindow.reset()
        W.showPreloader()
        if (isAD)
            kdcHostNamesWindow.reset()
        NetPkiController.fillCertsModelFromTokens(NetPkiCertsType.UserCerts)
        NetPkiController.fillCertsModelFromTokens(NetPkiCertsType.IssCerts)
        W.hidePreloader()
    }
    onVisibleChanged: if (visible) refreshTokens()

    ControllerErrors { target: NetPkiController; view: screen }
    ControllerErrors { target: ConfigurationController; view: screen }

    // The chosen roots as a list of PEM certificates; undefined when there
    // are none to use (an error has been shown).
    function getPemData() {
        if (sources.selected === tokenRadio)
            return NetPkiController.getPemDataFromCheckedCerts()
        if (sources.selected === fileRadio)
            return NetPkiController.getPemDataFromCheckedFiles()
        if (serverField.text === "") {
            W.showModalError(qsTr("Укажите сервер FreeIPA") + Translator.emptyString, rightArea)
            return undefined
        }
        return NetPkiController.getPemDataFromServer(serverField.text)
    }

    function hasData(data) {
        return data !== undefined && data !== null
    }

    function checkConfirmation() {
        if (sources.selected === tokenRadio && IssCertsListModel.checkedCount === 0) {
            W.showModalError(qsTr("Выберите сертификат") + Translator.emptyString, rightArea)
            return
        }
        if (sources.selected === fileRadio && FilesListModel.checkedCount === 0) {
            W.showModalError(qsTr("Выберите файл") + Translator.emptyString, rightArea)
            return
        }
        if (sources.selected === serverRadio && serverField.text === "") {
            W.showModalError(qsTr("Укажите сервер FreeIPA") + Translator.emptyString, rightArea)
            return
        }
        if (!isAD && !domainUserAuthWindow.isEntered()) {
            W.showModalWithCallbacks(domainUserAuthWindow, rightArea, checkConfirmation, domainUserAuthWindow.reset)
            return
        }
        askBeforePlainHttp(chooseKdcs)
    }

    // Every road that fetches the roots from the server comes here first:
    // anyone on the way can replace an answer over plain http, and the
    // certificate becomes a logon trust anchor. proceed runs at once for
    // any other source, or once the administrator agrees.
    function askBeforePlainHttp(proceed) {
        if (sources.selected === serverRadio && NetPkiController.isPlainHttp(serverField.text)) {
            W.showConfirmation(qsTr("Сертификат будет загружен по незащищённому протоколу http и станет корневым для входа в систему. Продолжить?")
                               + Translator.emptyString, rightArea, proceed, null, true)
            return
        }
        proceed()
    }

    function chooseKdcs() {
        if (isAD)
            W.showModalWithCallbacks(kdcHostNamesWindow, rightArea, function() { setUp(KdcHostNamesModel.names()) }, null)
        else
            setUp([])
    }

    function setUp(kdcNames) {
        W.showPreloader()
        if (!isAD && !ConfigurationController.kinit(domainUserAuthWindow.getLogin(), domainUserAuthWindow.getPassword())) {
            domainUserAuthWindow.reset()
            W.hidePreloader()
            return
        }
        let done = false
        const roots = getPemData()
        if (hasData(roots))
            done = ConfigurationController.enableNetworkPkiAuthCommon(roots, kdcNames)
        W.hidePreloader()
        if (!isAD)
            ConfigurationController.kdestroy()
        if (done)
            screen.next()
    }

    function checkDomain() {
        W.showModalWithCallbacks(domainUserAuthWindow, rightArea, function() {
            if (ConfigurationController.kinit(domainUserAuthWindow.getLogin(), domainUserAuthWindow.getPassword()))
                W.showModalNotification(qsTr("Настройка домена выполнена корректно") + Translator.emptyString, rightArea)
        }, domainUserAuthWindow.reset)
    }

    function verifyChain() {
        W.showModalWithCallback(chainVerificationWindow, rightArea, function() {
            const row = chainVerificationWindow.currentIndex
            askBeforePlainHttp(function() { verifyAgainstRoots(row) })
        })
    }

    // The user certificate of the row against the chosen roots. Shows the
    // preloader itself: after the question it runs on its own.
    function verifyAgainstRoots(row) {
        W.showPreloader()
        const roots = getPemData()
        let verified = false
        if (hasData(roots))
            verified = ConfigurationController.verifyUserCert(NetPkiController.getUserCert(row), roots)
        W.hidePreloader()
        if (!hasData(roots))
            return
        if (verified)
            W.showModalNotification(qsTr("Пользовательский сертификат успешно верифицирован") + Translator.emptyString, rightArea)
        else
            W.showModalError(qsTr("Пользовательский сертификат не верифицирован") + Translator.emptyString, rightArea)
    }

    CustomButtonGroup {
        id: sources
        selected: tokenRadio
    }

    // Going to a source's list or field chooses the source: the keys moving
    // there from elsewhere on the screen, or its list opened. The keys coming
    // back to where they were (a window closed, the preloader gone, the
    // program's window active again after a file dialog or another program)
    // leave the user's choice alone.
    property Item keysLastOn: null

    function sourceOf(item) {
        for (let inside = item; inside !== null; inside = inside.parent) {
            if (inside === certsBox)
                return tokenRadio
            if (inside === filesBox)
                return fileRadio
            if (inside === serverField)
                return serverRadio
            if (inside === screen)
                return null
        }
        return undefined
    }

    Connections {
        target: mainWindow
        function onActiveFocusItemChanged() {
            const item = mainWindow.activeFocusItem
            const radio = item !== null ? screen.sourceOf(item) : undefined
            // Nowhere, or in a window, the preloader or a list's pop-up.
            if (radio === undefined)
                return
            if (radio !== null && item !== screen.keysLastOn)
                radio.select()
            screen.keysLastOn = item
        }
    }

    // Made when first needed: the dialog keeps settings of its own.
    Loader {
        id: fileDialogLoader
        active: false
        sourceComponent: FileDialog {
            objectName: "netSettingsFileDialog"
            title: qsTr("Выбрать файл") + Translator.emptyString
            nameFilters: [qsTr("Сертификат (*.pem *.crt *.cer *.key *.p7b)") + Translator.emptyString]
            selectMultiple: true
            selectExisting: true
            selectFolder: false
            onAccepted: NetPkiController.addFiles(fileUrls)
        }
    }

    Column {
        id: form
        anchors.fill: parent
        anchors.margins: 20
        spacing: 14

        // The sources' titles, then the lists and the server field in one
        // column: as wide as the design wants where there is room, narrower
        // in a small window, so that the buttons beside them stay inside it.
        readonly property int radioWidth: Math.max(tokenRadio.implicitWidth, fileRadio.implicitWidth,
                                                   serverRadio.implicitWidth) + 16
        readonly property int rowSpacing: 16
        readonly property int fieldWidth: Math.min(380, width - radioWidth - 2 * rowSpacing
                                                        - Math.max(updateTokensButton.implicitWidth, chooseFileButton.implicitWidth))

        Text {
            text: qsTr("Выбор корневого сертификата") + Translator.emptyString
            font.pixelSize: 16
            font.bold: true
        }

        Row {
            spacing: form.rowSpacing
            CustomRadioButton {
                id: tokenRadio
                objectName: "tokenSourceRadio"
                width: form.radioWidth
                anchors.verticalCenter: parent.verticalCenter
                radioGroup: sources
                titleText: qsTr("С ключа") + Translator.emptyString
            }
            CustomCheckedComboBox {
                id: certsBox
                objectName: "tokenCertsBox"
                width: form.fieldWidth
                title: qsTr("Сертификаты") + Translator.emptyString
                text: qsTr("Выбрано сертификатов:") + Translator.emptyString + " " + checkedCount
                model: IssCertsListModel
                onPopupVisibleChanged: if (popupVisible) tokenRadio.select()
            }
            CustomButton {
                id: updateTokensButton
                objectName: "updateTokensButton"
                anchors.bottom: certsBox.bottom
                text: qsTr("Обновить") + Translator.emptyString
                onClick: { tokenRadio.select(); screen.refreshTokens() }
            }
        }

        Row {
            spacing: form.rowSpacing
            CustomRadioButton {
                id: fileRadio
                objectName: "fileSourceRadio"
                width: form.radioWidth
                anchors.verticalCenter: parent.verticalCenter
                radioGroup: sources
                titleText: qsTr("Из файла") + Translator.emptyString
            }
            CustomCheckedComboBox {
                id: filesBox
                objectName: "filesBox"
                width: form.fieldWidth
                title: qsTr("Файлы") + Translator.emptyString
                text: qsTr("Выбрано файлов:") + Translator.emptyString + " " + checkedCount
                model: FilesListModel
                removeUncheckedOnPopupHide: true
                onPopupVisibleChanged: if (popupVisible) fileRadio.select()
            }
            CustomButton {
                id: chooseFileButton
                objectName: "chooseFileButton"
                anchors.bottom: filesBox.bottom
                text: qsTr("Выбрать файл") + Translator.emptyString
                onClick: { fileRadio.select(); fileDialogLoader.active = true; fileDialogLoader.item.open() }
            }
        }

        Row {
            spacing: 16
            visible: !screen.isAD
            CustomRadioButton {
                id: serverRadio
                objectName: "serverSourceRadio"
                width: form.radioWidth
                anchors.verticalCenter: parent.verticalCenter
                radioGroup: sources
                titleText: qsTr("C сервера") + Translator.emptyString
            }
            CustomTextField {
                id: serverField
                objectName: "serverField"
                width: form.fieldWidth
                selectByMouse: true
                placeholderText: qsTr("Сервер") + Translator.emptyString + ": https://ipa.example.com"
                onTextEdited: serverRadio.select()
            }
        }

        Row {
            spacing: 16
            CustomButton {
                objectName: "checkDomainButton"
                text: qsTr("Проверка работы в домене") + Translator.emptyString
                onClick: screen.checkDomain()
            }
            CustomButton {
                objectName: "verifyChainButton"
                text: qsTr("Проверка цепочки сертификатов") + Translator.emptyString
                onClick: screen.verifyChain()
            }
        }
    }
}
