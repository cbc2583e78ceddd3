import QtQuick 2.15
import Config 1.0
import "../components"
import "../js/windows.js" as W

// What to do with two-factor logon: set it up, change the users' policies,
// or switch it off. Changing and switching off are offered only while a
// logon of the chosen kind (or network OTP) is in force.
ScreenFrame {
    id: screen

    signal next()
    signal back()
    signal finish()

    // Read again whenever the screen is shown: coming back to it (from the
    // finish screen, say) the logon in force may have changed since.
    property int mode: ConfigurationController.getCurrentAuthenticationType()
    readonly property bool localInForce: mode === ConfigurationController.localPki()
                                         || mode === ConfigurationController.localNoPki()
    readonly property bool networkInForce: mode === ConfigurationController.networkPki()
                                           || mode === ConfigurationController.networkNoPki()
    readonly property bool canManage: (Config.authIsLocal && localInForce) || (Config.authIsNetwork && networkInForce)
                                      || mode === ConfigurationController.networkOtp()

    title: qsTr("Управление двухфакторной аутентификацией") + Translator.emptyString
    onBackClicked: screen.back()
    onNextClicked: {
        if (choices.selected === setupChoice)
            setUp()
        else if (choices.selected === policiesChoice)
            managePolicies()
        else if (choices.selected === disableChoice)
            disable()
    }

    function setUp() {
        Config.isSettings = true
        Config.isChangePolicy = false
        if (Config.authIsLocal && networkInForce) {
            W.showModalError(qsTr("Сетевая аутентификация уже настроена. Для корректной перенастройки следует отключить сетевую аутентификацию и перезагрузить компьютер. Принудительная перенастройка может привести к ошибкам в работе") + Translator.emptyString, rightArea)
            return
        }
        if (Config.authIsNetwork && localInForce) {
            W.showModalError(qsTr("Локальная аутентификация уже настроена. Для корректной перенастройки следует отключить локальную аутентификацию и перезагрузить компьютер. Принудительная перенастройка может привести к ошибкам в работе") + Translator.emptyString, rightArea)
            return
        }
        if (Config.authIsNetwork) {
            // The workstation must be in one domain, the same in the host
            // name, Kerberos and SSSD, before anything is set up for it.
            W.showPreloader()
            const mismatch = ConfigurationController.checkingPreliminarySettingsDomain()
            const packages = mismatch === "" ? ConfigurationController.checkingPackagesFromNetAuth() : ""
            W.hidePreloader()
            if (mismatch !== "") {
                W.showModalError(mismatch, rightArea)
                return
            }
            if (packages !== "")
                W.showInstall(notificationWindow.net, qsTr("Для корректной настройки сетевой аутентификации необходимо установить следующие пакеты:\n")
                              + Translator.emptyString + packages + qsTr("\nУстановить пакеты сейчас?") + Translator.emptyString,
                              rightArea)
        }
        screen.next()
    }

    function managePolicies() {
        Config.isChangePolicy = true
        Config.isSettings = false
        if (mode === ConfigurationController.networkOtp())
            Config.isOtp = true
        else
            Config.isPki = mode === ConfigurationController.localPki() || mode === ConfigurationController.networkPki()
        screen.next()
    }

    function disable() {
        Config.isChangePolicy = false
        Config.isSettings = false
        W.showConfirmation(qsTr("Вы пытайтесь выключить настроенные политики входа. Продолжить действие?") + Translator.emptyString,
                           rightArea, disableConfirmed, null, true)
    }

    // Nothing is switched off, the one-time password included, before the
    // password walk is through: a walk that stops leaves the logon as it was.
    function disableConfirmed() {
        if (ConfigurationController.isSet2FAnopki())
            startPasswordWalk()
        else
            switchOff()
    }

    // A generated password lives only on the token: once no-PKI logon is
    // switched off its user could not log on at all. Every such password on
    // every token present is first replaced by one the administrator types,
    // token by token with its PIN asked once, and only a complete walk
    // switches anything off.
    function startPasswordWalk() {
        W.showPreloader()
        TokenTableController.updateTokenList()
        W.hidePreloader()
        tokenAuthWindow.resetPin()
        walk.slots = TokenController.slotIds()
        walk.tokenIndex = -1
        walk.running = true
        nextToken()
    }

    function nextToken() {
        tokenAuthWindow.resetPin()
        walk.tokenIndex += 1
        walk.userIndex = -1
        walk.users = []
        if (walk.tokenIndex >= walk.slots.length) {
            walk.running = false
            switchOff()
            return
        }
        walk.failed = false
        const users = ProfileController.getProfilesWithAutoPass(walkSlot())
        if (walk.failed) {
            // A token whose profiles cannot be read may hold a generated
            // password: switching off now could lock its user out.
            stopPasswordWalk("")
            return
        }
        walk.users = users
        nextUser()
    }

    function walkSlot() {
        return walk.slots[walk.tokenIndex]
    }

    function walkUser() {
        return walk.userIndex >= 0 && walk.userIndex < walk.users.length ? walk.users[walk.userIndex] : ""
    }

    function nextUser() {
        walk.userIndex += 1
        if (walk.userIndex >= walk.users.length) {
            nextToken()
            return
        }
        if (tokenAuthWindow.isPinEntered()) {
            askNewPassword()
            return
        }
        TokenTableController.setCurrentIndex(walk.tokenIndex)
        tokenAuthWindow.tokenLabel = TokenController.tokenLabel(walkSlot())
        W.showModalWithCallbacks(tokenAuthWindow, rightArea, askNewPassword, function() { stopPasswordWalk(walkUser()) })
    }

    function askNewPassword() {
        const user = walkUser()
        // The user keeps the policy groups: switching off takes every user
        // out of them, and a walk stopped before that must leave the PIN
        // logon of each user working as it did.
        changePasswordWindow.singleUser = user
        changePasswordWindow.isNotToken = false
        changePasswordWindow.replaceOnToken = false
        changePasswordWindow.leavesPolicyGroups = false
        W.showModalWithCallbacks(changePasswordWindow, rightArea, passwordReplaced, function() { stopPasswordWalk(user) })
    }

    function passwordReplaced() {
        const user = walkUser()
        W.showPreloader()
        const replaced = ProfileController.disablePasswordGeneration(walkSlot(), tokenAuthWindow.getPin(), user)
        W.hidePreloader()
        if (replaced)
            nextUser()
        else
            stopPasswordWalk(user)
    }

    // The walk ends where it failed or was cancelled; the logon stays as it
    // is, so the administrator can mend the cause and switch off again.
    function stopPasswordWalk(user) {
        walk.running = false
        tokenAuthWindow.resetPin()
        const notSwitchedOff = qsTr("Вход в систему по электронному ключу не отключен.") + Translator.emptyString
        const reason = user === ""
                ? qsTr("Не удалось прочитать профили электронного ключа.") + Translator.emptyString
                : (qsTr("Пароль пользователя %1 не заменен.") + Translator.emptyString).arg(user)
        W.showError(notSwitchedOff + " " + reason, rightArea)
    }

    // The one-time password goes off last, once the token logon is off: a
    // switch-off that fails before leaves the OTP asked for, and a settings
    // file that cannot be written is reported like any other failure.
    function switchOff() {
        W.showPreloader()
        const disabled = ConfigurationController.disable2FA() && ConfigurationController.disableNetworkOtpAuth()
        W.hidePreloader()
        if (!disabled && !W.isErrorActive())
            W.showModalError(qsTr("Непредвиденная ошибка удаления конфигурации") + Translator.emptyString, rightArea)
        screen.finish()
    }

    function updateChoices() {
        mode = ConfigurationController.getCurrentAuthenticationType()
        if ((!canManage && choices.selected !== setupChoice) || !choices.selected.enabled)
            choices.selected = setupChoice
    }

    Component.onCompleted: {
        choices.selected = setupChoice
        updateChoices()
    }
    onVisibleChanged: if (visible) updateChoices()

    ControllerErrors {
        target: ConfigurationController
        view: screen
    }

    // The profile controller's errors during the walk, while no window of
    // its own shows them.
    Connections {
        target: ProfileController
        enabled: walk.running && !changePasswordWindow.visible
        function onError(msg) {
            walk.failed = true
            W.showError(msg, rightArea)
        }
    }

    QtObject {
        id: walk
        property bool running: false
        property bool failed: false
        property var slots: []
        property int tokenIndex: -1
        property var users: []
        property int userIndex: -1
    }

    CustomButtonGroup {
        id: choices
    }

    Column {
        anchors.top: parent.top
        anchors.topMargin: 24
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 20

        CustomRadioButtonWithText {
            id: setupChoice
            objectName: "actionSetUp"
            width: parent.width
            radioGroup: choices
            title: qsTr("Настроить двухфакторную аутентификацию при входе в систему") + Translator.emptyString
            description: qsTr("Выбор способа входа по электронному ключу Orvane, профилей или сертификатов пользователей и их политик входа") + Translator.emptyString
        }
        CustomRadioButtonWithText {
            id: disableChoice
            objectName: "actionDisable"
            width: parent.width
            radioGroup: choices
            enabled: screen.canManage
            title: qsTr("Отключить вход в систему по электронному ключу") + Translator.emptyString
            description: qsTr("Возврат к входу в систему по паролю: настройки входа по электронному ключу будут удалены") + Translator.emptyString
        }
        CustomRadioButtonWithText {
            id: policiesChoice
            objectName: "actionPolicies"
            width: parent.width
            radioGroup: choices
            enabled: screen.canManage && screen.mode !== ConfigurationController.networkPki()
            title: qsTr("Управление политиками входа") + Translator.emptyString
            description: qsTr("Изменение политик входа пользователей: PIN-код и пароль, только PIN-код или только пароль") + Translator.emptyString
        }
    }
}
