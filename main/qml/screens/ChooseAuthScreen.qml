import QtQuick 2.15
import Config 1.0
import "../components"
import "../js/windows.js" as W

// The kind of logon to set up. A kind is offered only while no logon of the
// other kind is in force; remote access is always offered.
ScreenFrame {
    id: screen

    signal next()
    signal back()

    // Read again whenever the screen is shown: coming back to it the logon
    // in force may have been set up or switched off since.
    property int mode: ConfigurationController.getCurrentAuthenticationType()
    readonly property bool networkAllowed: mode === ConfigurationController.networkPki()
                                           || mode === ConfigurationController.networkNoPki()
                                           || mode === ConfigurationController.networkOtp()
                                           || mode === ConfigurationController.noAuth()
    readonly property bool localAllowed: mode === ConfigurationController.localPki()
                                         || mode === ConfigurationController.localNoPki()
                                         || mode === ConfigurationController.noAuth()

    title: qsTr("Выберите способ аутентификации") + Translator.emptyString
    // The kinds come first for the keys, before the update settings icon above them.
    firstControl: choices.selected
    onBackClicked: screen.back()
    onNextClicked: {
        if (choices.selected === networkChoice)
            chooseNetwork()
        else if (choices.selected === localChoice)
            chooseLocal()
        else if (choices.selected === remoteChoice)
            chooseRemoteAccess()
    }

    function choose(local, network, remote) {
        Config.authIsLocal = local
        Config.authIsNetwork = network
        Config.authIsRemoteControl = remote
    }

    function chooseLocal() {
        Config.setCheckReboot = true
        ConfigurationController.setAuthType(false)
        screen.next()
    }

    // The domain's kind comes from the workstation's own domain set-up;
    // only when that tells nothing is it asked, in a window whose OK leads on.
    function chooseNetwork() {
        Config.setCheckReboot = true
        ConfigurationController.setAuthType(true)
        W.showPreloader()
        const known = ConfigurationController.determineAndSetDomainType()
        W.hidePreloader()
        if (known)
            screen.next()
        else
            W.showModal(domainTypeWindow, rightArea)
    }

    function chooseRemoteAccess() {
        Config.setCheckReboot = false
        const packages = ConfigurationController.checkingPackagesFromRemoteConnect()
        if (packages !== "")
            W.showInstall(notificationWindow.remote, qsTr("Для корректной настройки удаленного доступа необходимо установить следующие пакеты:\n")
                          + Translator.emptyString + packages + qsTr("\nУстановить пакеты сейчас?") + Translator.emptyString,
                          rightArea)
        screen.next()
    }

    // A kind no longer offered gives way to the one that is, as on creation.
    function updateChoices() {
        mode = ConfigurationController.getCurrentAuthenticationType()
        if (choices.selected === null || !choices.selected.enabled) {
            choices.selected = networkAllowed ? networkChoice : localChoice
            choose(choices.selected === localChoice, choices.selected === networkChoice, false)
        }
    }

    Component.onCompleted: updateChoices()
    onVisibleChanged: if (visible) updateChoices()

    CustomButtonIcon {
        objectName: "updateSettingsButton"
        anchors.right: parent.right
        anchors.top: parent.top
        wayIcon: "qrc:/qml/images/update.svg"
        toolTipIcon: qsTr("Настройка обновления ПО") + Translator.emptyString
        actionIcon: function() { W.showModal(updateSettingsWindow, rightArea) }
    }

    ControllerErrors {
        target: ConfigurationController
        view: screen
    }

    CustomButtonGroup {
        id: choices
    }

    Column {
        anchors.top: parent.top
        anchors.topMargin: 48
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 20

        CustomRadioButtonWithText {
            id: networkChoice
            objectName: "authNetwork"
            width: parent.width
            radioGroup: choices
            enabled: screen.networkAllowed
            title: qsTr("Сетевая") + Translator.emptyString
            onClick: screen.choose(false, true, false)
        }
        CustomRadioButtonWithText {
            id: localChoice
            objectName: "authLocal"
            width: parent.width
            radioGroup: choices
            enabled: screen.localAllowed
            title: qsTr("Локальная") + Translator.emptyString
            onClick: screen.choose(true, false, false)
        }
        CustomRadioButtonWithText {
            id: remoteChoice
            objectName: "authRemote"
            width: parent.width
            radioGroup: choices
            title: qsTr("Удаленный доступ") + Translator.emptyString
            onClick: screen.choose(false, false, true)
        }
    }
}
