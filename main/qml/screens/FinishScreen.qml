import QtQuick 2.15
import Config 1.0
import EjectActions 1.0
import EjectActionsRemote 1.0
import "../components"
import "../js/windows.js" as W

// The last step: what was done, what the logon daemon does when the token is
// removed, the product's logon theme, and leaving the wizard with or without
// a reboot. Back leads to the step before only when something was set up or
// changed.
ScreenFrame {
    id: screen

    signal back()

    readonly property bool networkPki: Config.authIsNetwork && Config.isPki && (Config.isSettings || Config.isChangePolicy)
    readonly property bool settingUp: Config.isSettings || Config.isChangePolicy
    readonly property bool showEjectActions: !Config.isOtp && (settingUp || Config.authIsRemoteControl)
    property bool themeUsable: false
    // The theme box acts on its changes only once updateScreen has set it.
    property bool themeConnected: false
    property bool themeBusy: false

    title: qsTr("Завершение настройки аутентификации") + Translator.emptyString
    nextText: qsTr("Завершить") + Translator.emptyString
    backActive: settingUp
    onBackClicked: screen.back()
    onNextClicked: finish()

    function selectLocalAction(action) {
        localGroup.selected = action === EjectActions.DoNothing ? localNothing
                            : action === EjectActions.DoPoweroff ? localPoweroff : localBlock
    }

    function updateScreen() {
        let local = ConfigurationController.getTokenEjectAction()
        if (local === EjectActions.Undefined) {
            local = EjectActions.DoBlockSession
            ConfigurationController.setTokenEjectAction(local)
        }
        selectLocalAction(local)
        remoteGroup.selected = ConfigurationController.getTokenEjectActionRemote() === EjectActionsRemote.RemoteDoNothing
                               ? remoteNothing : remoteClose
        rebootBox.checked = Config.setCheckReboot

        themeConnected = false
        themeUsable = !Config.authIsRemoteControl && ConfigurationController.checkedQzLightdmGreeterPackage()
        if (!themeUsable)
            return
        themeConnected = true
        if (settingUp) {
            themeBox.checked = true
        } else {
            themeBox.checked = false
            switchTheme(false)
        }
    }

    function switchTheme(on) {
        if (themeBusy)
            return
        themeBusy = true
        W.showPreloader()
        const switched = ConfigurationController.managmentThemeAuth(on)
        W.hidePreloader()
        if (!switched) {
            themeBox.checked = !on
            W.showModalError(qsTr("Не удалось изменить тему входа Drovak") + Translator.emptyString, rightArea)
        }
        themeBusy = false
    }

    function finish() {
        if (!rebootBox.checked) {
            Qt.quit()
            return
        }
        // No reboot into a daemon whose settings were not written: the
        // controller's error is on screen and the wizard stays.
        if (ConfigurationController.updateConfig())
            SystemController.rebootWorkstation()
    }

    ControllerErrors {
        target: ConfigurationController
        view: screen
    }

    CustomButtonGroup {
        id: localGroup
    }
    CustomButtonGroup {
        id: remoteGroup
    }

    Column {
        anchors.top: parent.top
        anchors.topMargin: 16
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 14

        Text {
            objectName: "finishText"
            width: parent.width
            wrapMode: Text.WordWrap
            font.pixelSize: 16
            textFormat: screen.networkPki ? Text.RichText : Text.PlainText
            text: screen.networkPki
                  ? qsTr("Настройка завершена. Перезагрузите компьютер, чтобы изменения вступили в силу.<br>                    <b>ВАЖНО:</b> для корректной работы сетевой аутентификации необходимо поместить все объекты на смарт-карте в контейнер.<br>                    В противном случае, сетевая аутентификация с данной смарт-картой работать <b>не будет</b>.") + Translator.emptyString
                  : qsTr("Настройка завершена. Перезагрузите компьютер, чтобы изменения вступили в силу.") + Translator.emptyString
        }

        Column {
            objectName: "finishEjectActions"
            visible: screen.showEjectActions
            width: parent.width
            spacing: 8

            Text {
                width: parent.width
                wrapMode: Text.WordWrap
                font.pixelSize: 15
                font.bold: true
                text: qsTr("Действия при извлечении электронного ключа Orvane") + Translator.emptyString
            }
            // A Flow: in a narrow window the choices go onto more lines.
            Flow {
                visible: !Config.authIsRemoteControl
                width: parent.width
                spacing: 24

                CustomRadioButtonWithText {
                    id: localNothing
                    width: Math.min(implicitWidth, parent.width)
                    objectName: "finishEjectNothing"
                    circleSize: 22
                    circleSpace: 10
                    titleWeight: Font.Normal
                    radioGroup: localGroup
                    title: qsTr("Бездействие") + Translator.emptyString
                    onClick: ConfigurationController.setTokenEjectAction(EjectActions.DoNothing)
                }
                CustomRadioButtonWithText {
                    id: localBlock
                    width: Math.min(implicitWidth, parent.width)
                    objectName: "finishEjectBlock"
                    circleSize: 22
                    circleSpace: 10
                    titleWeight: Font.Normal
                    radioGroup: localGroup
                    title: qsTr("Блокировать сессию пользователя") + Translator.emptyString
                    onClick: ConfigurationController.setTokenEjectAction(EjectActions.DoBlockSession)
                }
                CustomRadioButtonWithText {
                    id: localPoweroff
                    width: Math.min(implicitWidth, parent.width)
                    objectName: "finishEjectPoweroff"
                    circleSize: 22
                    circleSpace: 10
                    titleWeight: Font.Normal
                    radioGroup: localGroup
                    title: qsTr("Выключить компьютер") + Translator.emptyString
                    onClick: ConfigurationController.setTokenEjectAction(EjectActions.DoPoweroff)
                }
            }
            Flow {
                visible: Config.authIsRemoteControl
                width: parent.width
                spacing: 24

                CustomRadioButtonWithText {
                    id: remoteNothing
                    width: Math.min(implicitWidth, parent.width)
                    objectName: "finishEjectRemoteNothing"
                    circleSize: 22
                    circleSpace: 10
                    titleWeight: Font.Normal
                    radioGroup: remoteGroup
                    title: qsTr("Бездействие") + Translator.emptyString
                    onClick: ConfigurationController.setTokenEjectActionRemote(EjectActionsRemote.RemoteDoNothing)
                }
                CustomRadioButtonWithText {
                    id: remoteClose
                    width: Math.min(implicitWidth, parent.width)
                    objectName: "finishEjectRemoteClose"
                    circleSize: 22
                    circleSpace: 10
                    titleWeight: Font.Normal
                    radioGroup: remoteGroup
                    title: qsTr("Закрывать удаленное подключение") + Translator.emptyString
                    onClick: ConfigurationController.setTokenEjectActionRemote(EjectActionsRemote.RemoteDoCloseRemoteSession)
                }
            }
        }

        CustomCheckBoxWithText {
            id: rebootBox
            objectName: "finishReboot"
            width: parent.width
            text: qsTr("Перезагрузить компьютер") + Translator.emptyString
        }
        CustomCheckBoxWithText {
            id: themeBox
            objectName: "finishTheme"
            width: parent.width
            visible: !Config.authIsRemoteControl
            enabled: screen.themeUsable
            text: screen.themeUsable
                  ? qsTr("Использовать тему входа Drovak (требуется перезагрузка)") + Translator.emptyString
                  : qsTr("Использовать тему входа Drovak (необходимо установить окно входа Drovak)") + Translator.emptyString
            onCheckedChanged: if (screen.themeConnected) screen.switchTheme(checked)
        }
    }
}
