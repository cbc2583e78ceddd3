import QtQuick 2.15
import QtQuick.Window 2.15
import QtQuick.Controls 2.15
import QtGraphicalEffects 1.0
import Config 1.0
import "components"
import "screens"
import "windows"
import "js/windows.js" as W

// The wizard's main window: the side bar, the step caption and the stack of
// screens, the modal windows above them, and the blurs that cover whatever a
// modal window or the preloader makes unavailable. Screens only report next
// and back; where they lead is decided here.
Window {
    id: mainWindow

    property int modalWindowCounter: 0
    property bool smallScale: width < 950
    property int counter: 0
    // Accepted once per run; the welcome screen's next skips it afterwards.
    property bool licenseAccepted: false
    // The item of the screens that had the keyboard focus when a window opened.
    property Item screenFocusItem: null
    // Whether the keys come to this window rather than to another of the
    // program (a file dialog): the focus is here, or, as on a display
    // without a window manager, on no window at all.
    readonly property bool keysComeHere: mainWindow.active || Qt.application.state !== Qt.ApplicationActive

    objectName: "mainWindow"
    width: Math.min(Screen.desktopAvailableWidth, 1050)
    height: 600
    minimumWidth: 800
    minimumHeight: 600
    visible: true
    title: "Drovak"

    function currentScreenIs(name) {
        return stackView.currentItem !== null && stackView.currentItem.objectName === name
    }

    function gotoNext(component, name, properties) {
        blurRightArea.source = rightArea
        const props = properties || {}
        props.objectName = name
        stackView.push(component, props)
        if (typeof stackView.currentItem.updateScreen === "function")
            stackView.currentItem.updateScreen()
    }

    function goBack() {
        stackView.pop()
    }

    // Back to the token list: to the one on the way when there is one, else
    // in place of the current screen (policies changed with one token skip
    // the list).
    function backToTokenList() {
        for (let i = stackView.depth - 1; i >= 0; --i) {
            const screen = stackView.get(i, StackView.DontLoad)
            if (screen !== null && screen.objectName === "chooseTokenScreen") {
                stackView.pop(screen)
                return
            }
        }
        stackView.replace(chooseTokenScreen, {"objectName": "chooseTokenScreen"})
    }

    // The step shown is the number of screens on the way to the current one,
    // welcome and agreement apart: the agreement's back replaces it with the
    // welcome screen instead of returning, so counting moves would not do.
    function updateStepNumber() {
        let steps = 0
        for (let i = 0; i < stackView.depth; ++i) {
            const screen = stackView.get(i, StackView.DontLoad)
            if (screen === null || (screen.objectName !== "welcomeScreen" && screen.objectName !== "licenseScreen"))
                ++steps
        }
        counter = steps
    }

    function toNext(component, name) {
        stackView.replace(component, {"objectName": name}, StackView.Immediate)
    }

    function toBack(component, name) {
        stackView.replace(component, {"objectName": name}, StackView.Immediate)
    }

    // The open modal window drawn above the others; null when none is open.
    function topModalWindow() {
        if (notificationWindow.visible)
            return notificationWindow
        if (confirmationWindow.visible)
            return confirmationWindow
        for (let i = windowsLayer.children.length - 1; i >= 0; --i) {
            if (windowsLayer.children[i].visible)
                return windowsLayer.children[i]
        }
        return null
    }

    function holdsFocus(item) {
        for (let focused = mainWindow.activeFocusItem; focused !== null; focused = focused.parent) {
            if (focused === item)
                return true
        }
        return false
    }

    // Whether an open modal window lies over the item: any open window does,
    // unless the item belongs to the topmost one.
    function coversItem(item) {
        const top = topModalWindow()
        if (top === null)
            return false
        for (let inside = item; inside !== null; inside = inside.parent) {
            if (inside === top)
                return false
        }
        return true
    }

    // The screen's control that opens a window: it gets the keys back once
    // the last window is closed. Kept before the window is shown, since a
    // window may take the keys as it shows (the notice, or the PIN window
    // for its field), and the opener is then no longer known.
    function keepScreenFocus() {
        if (holdsFocus(layout))
            screenFocusItem = mainWindow.activeFocusItem
    }

    // The keys belong to the topmost open window: one that opens takes the
    // focus unless it gave it to one of its own fields, and the screen's
    // button that had it gets it back once the last window is closed.
    function settleKeyboardFocus() {
        const top = topModalWindow()
        if (top !== null) {
            keepScreenFocus()
            // A window holding the focus itself hands it to its first control.
            if (!holdsFocus(top) || mainWindow.activeFocusItem === top)
                typeof top.takeFocus === "function" ? top.takeFocus() : top.forceActiveFocus()
        } else if (!holdsFocus(layout)) {
            if (screenFocusItem !== null && screenFocusItem.visible && screenFocusItem.enabled) {
                screenFocusItem.forceActiveFocus()
            } else {
                everything.forceActiveFocus()
                // A screen shown while a window was open gets its first control now.
                if (stackView.currentItem !== null && typeof stackView.currentItem.focusFirstControl === "function")
                    stackView.currentItem.focusFirstControl()
            }
            screenFocusItem = null
        }
    }

    // While a window is open, Tab and Shift+Tab go round its own controls
    // only: the screen and any window under it lie behind a blur, where a
    // key must not act. Focus that is on none of its controls (the window
    // itself, a combo box's list) goes to its first one.
    function moveFocusInTopWindow(forward) {
        const top = topModalWindow()
        if (top === null)
            return
        const start = mainWindow.activeFocusItem
        if (start === null || start === top || !start.visible || !start.enabled || coversItem(start)) {
            typeof top.takeFocus === "function" ? top.takeFocus() : top.forceActiveFocus()
            return
        }
        // Walked from the window's own focused control, which is shown and
        // enabled and so in the chain: from an item out of it (a disabled
        // one) the walk would never come back to its start. The chain is a
        // ring, so the bound only guards against a chain changed under it.
        let item = start
        for (let step = 0; step < 10000; ++step) {
            item = item.nextItemInFocusChain(forward)
            if (item === null || item === start)
                return
            if (!coversItem(item)) {
                item.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
                return
            }
        }
    }

    // Taken before the focused control sees the key, in the whole program:
    // a window's own Shortcut would need the focus on it, which a display
    // without a window manager gives to none.
    Shortcut {
        sequence: "Tab"
        context: Qt.ApplicationShortcut
        enabled: mainWindow.keysComeHere && mainWindow.topModalWindow() !== null
        onActivated: mainWindow.moveFocusInTopWindow(true)
    }
    Shortcut {
        sequence: "Shift+Tab"
        context: Qt.ApplicationShortcut
        enabled: mainWindow.keysComeHere && mainWindow.topModalWindow() !== null
        onActivated: mainWindow.moveFocusInTopWindow(false)
    }

    // The keys that reach the main window (the focus on no item of a screen
    // or window: a window and a screen take their own first): Enter presses
    // the default button of the topmost window, or "next" of the screen when
    // no window is open; Esc presses the topmost window's cancel and does
    // nothing on a screen. Nothing reacts under the preloader.
    function pressDefault() {
        if (preloader.visible)
            return
        const top = topModalWindow()
        if (top !== null) {
            if (typeof top.pressDefault === "function")
                top.pressDefault()
        } else if (stackView.currentItem !== null && typeof stackView.currentItem.pressDefault === "function") {
            stackView.currentItem.pressDefault()
        }
    }

    function pressCancel() {
        const top = topModalWindow()
        if (!preloader.visible && top !== null && typeof top.pressCancel === "function")
            top.pressCancel()
    }

    function hideBlurs() {
        blurSideBar.visible = false
        blurRightArea.visible = false
    }

    function askForAdditionalOtp() {
        W.showConfirmation(qsTr("Установить дополнительно OTP аутентификацию?") + Translator.emptyString, rightArea,
                           function() {
                               stackView.isNetworkAuthAlreadySet = true
                               gotoNext(otpScreen, "otpScreen", {"isNetworkAuthAlreadySet": true})
                           },
                           function() {
                               ConfigurationController.disableNetworkOtpAuth()
                               gotoNext(finishScreen, "finishScreen")
                           })
    }

    function gotoPolicyScreenOfMode(mode) {
        if (mode === ConfigurationController.localPki()) {
            CertTableController.setIsSettings(true)
            gotoNext(chooseCertScreen, "chooseCertScreen")
        } else if (mode === ConfigurationController.localNoPki() || mode === ConfigurationController.networkNoPki()) {
            ProfileTableController.setIsSettings(true)
            gotoNext(chooseProfileScreen, "chooseProfileScreen")
        } else if (mode === ConfigurationController.networkOtp()) {
            gotoNext(otpScreen, "otpScreen")
        }
    }

    function changePolicies() {
        W.showPreloader()
        const tokens = TokenTableController.updateTokenList()
        W.hidePreloader()
        const mode = ConfigurationController.getCurrentAuthenticationType()
        if (tokens === 1) {
            TokenTableController.setCurrentIndex(0)
            gotoPolicyScreenOfMode(mode)
        } else if (tokens > 1) {
            gotoNext(chooseTokenScreen, "chooseTokenScreen")
        } else if (mode !== ConfigurationController.networkNoPki()) {
            gotoNext(chooseChangePolicyNoToken, "chooseChangePolicyNoToken")
        } else {
            gotoNext(chooseProfileScreen, "chooseProfileScreen")
        }
    }

    function afterTokenChosen() {
        if (Config.authIsRemoteControl) {
            ConfigurationController.setAuthType(false)
            if (Config.isPki)
                gotoNext(remoteAccessSettingsScreenPKI, "remoteAccessSettingsScreenPKI")
            else
                gotoNext(remoteAccessSettingsScreen, "remoteAccessSettingsScreen")
        } else if (Config.isSettings) {
            if (!Config.isPki)
                gotoNext(chooseProfileScreen, "chooseProfileScreen")
            else if (Config.authIsNetwork)
                gotoNext(netSettingsScreen, "netSettingsScreen")
            else
                gotoNext(chooseCertScreen, "chooseCertScreen")
        } else {
            const mode = ConfigurationController.getCurrentAuthenticationType()
            if (mode === ConfigurationController.localPki())
                gotoNext(chooseCertScreen, "chooseCertScreen")
            else if (mode === ConfigurationController.localNoPki() || mode === ConfigurationController.networkNoPki())
                gotoNext(chooseProfileScreen, "chooseProfileScreen")
            else if (mode === ConfigurationController.networkPki())
                gotoNext(netSettingsScreen, "netSettingsScreen")
            else
                gotoNext(choosePkiScreen, "choosePkiScreen")
        }
    }

    Component {
        id: welcomeScreen
        WelcomeScreen {
            onNext: {
                if (mainWindow.licenseAccepted) {
                    gotoNext(chooseAuthScreen, "chooseAuthScreen")
                } else {
                    Config.isLicenseRead = false
                    gotoNext(licenseScreen, "licenseScreen")
                }
            }
        }
    }
    Component {
        id: licenseScreen
        LicenseScreen {
            onNext: {
                mainWindow.licenseAccepted = true
                toNext(chooseAuthScreen, "chooseAuthScreen")
            }
            onBack: toBack(welcomeScreen, "welcomeScreen")
        }
    }
    Component {
        id: chooseAuthScreen
        ChooseAuthScreen {
            onNext: {
                if (Config.authIsRemoteControl)
                    gotoNext(choosePkiScreen, "choosePkiScreen")
                else
                    gotoNext(twoStepsSettingsScreen, "twoStepsSettingsScreen")
            }
            onBack: goBack()
        }
    }
    Component {
        id: twoStepsSettingsScreen
        TwoStepsSettingsScreen {
            onNext: {
                CertTableController.setIsSettings(false)
                ProfileTableController.setIsSettings(false)
                if (Config.isSettings) {
                    CertTableController.setIsSettings(true)
                    ProfileTableController.setIsSettings(true)
                    gotoNext(choosePkiScreen, "choosePkiScreen")
                } else if (Config.isChangePolicy) {
                    changePolicies()
                }
            }
            onFinish: gotoNext(finishScreen, "finishScreen")
            onBack: goBack()
        }
    }
    Component {
        id: choosePkiScreen
        ChoosePkiScreen {
            onNext: {
                if (Config.authIsNetwork && Config.isPki)
                    gotoNext(netSettingsScreen, "netSettingsScreen")
                else if (Config.authIsNetwork && Config.isOtp)
                    gotoNext(otpScreen, "otpScreen")
                else
                    gotoNext(chooseTokenScreen, "chooseTokenScreen")
            }
            onBack: goBack()
        }
    }
    Component {
        id: chooseTokenScreen
        ChooseTokenScreen {
            onNext: afterTokenChosen()
            onBack: goBack()
        }
    }
    Component {
        id: chooseCertScreen
        ChooseCertScreen {
            onNext: gotoNext(bindCertScreen, "bindCertScreen")
            onBack: goBack()
        }
    }
    Component {
        id: bindCertScreen
        BindCertScreen {
            onNext: {
                certInfoWindow.isToken = false
                if (ConfigurationController.enablePkiAuth())
                    gotoNext(finishScreen, "finishScreen")
                else if (!W.isErrorActive())
                    W.showModalError(qsTr("Непредвиденная ошибка установки конфигурации") + Translator.emptyString, rightArea)
            }
            onBack: {
                certInfoWindow.isToken = true
                goBack()
            }
        }
    }
    Component {
        id: chooseProfileScreen
        ChooseProfileScreen {
            onNext: {
                if (Config.authIsNetwork && OTP_SUPPORT)
                    askForAdditionalOtp()
                else
                    gotoNext(finishScreen, "finishScreen")
            }
            onBack: goBack()
            onTokenRemoved: backToTokenList()
        }
    }
    Component {
        id: chooseChangePolicyNoToken
        ChooseChangePolicyNoToken {
            onNext: gotoNext(finishScreen, "finishScreen")
            onBack: goBack()
        }
    }
    Component {
        id: netSettingsScreen
        NetSettingsScreen {
            onNext: {
                if (OTP_SUPPORT)
                    askForAdditionalOtp()
                else
                    gotoNext(finishScreen, "finishScreen")
            }
            onBack: goBack()
        }
    }
    Component {
        id: otpScreen
        OtpScreen {
            onNext: gotoNext(finishScreen, "finishScreen")
            onBack: {
                Config.isOtp = false
                goBack()
            }
        }
    }
    Component {
        id: remoteAccessSettingsScreen
        RemoteAccessSettingsScreen {
            onNext: gotoNext(finishScreen, "finishScreen")
            onBack: goBack()
        }
    }
    Component {
        id: remoteAccessSettingsScreenPKI
        RemoteAccessSettingsScreenPKI {
            onNext: gotoNext(finishScreen, "finishScreen")
            onBack: goBack()
        }
    }
    Component {
        id: finishScreen
        FinishScreen {
            onBack: goBack()
        }
    }

    // A focus scope: whatever inside it loses the focus (a closed window, a
    // screen left behind) hands it back here, so the keys below always arrive.
    FocusScope {
        id: everything
        anchors.fill: parent
        focus: true

        Keys.onReturnPressed: mainWindow.pressDefault()
        Keys.onEnterPressed: mainWindow.pressDefault()
        Keys.onEscapePressed: mainWindow.pressCancel()

        Item {
            id: layout
            anchors.fill: parent
            enabled: !blurAll.visible

            SideBar {
                id: sideBar
                width: mainWindow.smallScale ? 180 : 240
                anchors.top: parent.top
                anchors.bottom: parent.bottom
                anchors.left: parent.left
                openDiagnostics: function() { W.showModal(diagnosticWindow, rightArea) }
            }

            Item {
                id: rightArea
                anchors.top: parent.top
                anchors.bottom: parent.bottom
                anchors.left: sideBar.right
                anchors.right: parent.right

                Rectangle {
                    anchors.fill: parent
                    color: "white"
                }

                Text {
                    id: stepCaption
                    objectName: "stepCaption"
                    anchors.top: parent.top
                    anchors.left: parent.left
                    anchors.margins: 16
                    visible: !currentScreenIs("welcomeScreen") && !currentScreenIs("licenseScreen")
                    text: qsTr("Шаг ") + Translator.emptyString + mainWindow.counter
                    font.bold: true
                    font.pixelSize: 17
                }

                StackView {
                    id: stackView

                    property bool isNetworkAuthAlreadySet: false

                    onCurrentItemChanged: mainWindow.updateStepNumber()

                    objectName: "stackView"
                    anchors.top: stepCaption.bottom
                    anchors.bottom: parent.bottom
                    anchors.left: parent.left
                    anchors.right: parent.right
                    pushEnter: Transition {}
                    pushExit: Transition {}
                    popEnter: Transition {}
                    popExit: Transition {}
                    replaceEnter: Transition {}
                    replaceExit: Transition {}

                    onDepthChanged: {
                        if (depth === 0) {
                            push(welcomeScreen, {"objectName": "welcomeScreen"})
                            push(chooseAuthScreen, {"objectName": "chooseAuthScreen"})
                        }
                    }
                    Component.onCompleted: push(welcomeScreen, {"objectName": "welcomeScreen"})
                }
            }

            FastBlur {
                id: blurSideBar
                anchors.fill: sideBar
                source: sideBar
                radius: 32
                visible: false
                MouseArea { anchors.fill: parent }
            }
            FastBlur {
                id: blurRightArea
                objectName: "blurRightArea"
                anchors.fill: rightArea
                source: rightArea
                radius: 18
                visible: false
                MouseArea { anchors.fill: parent }
            }
        }

        Item {
            id: windowsLayer
            anchors.fill: parent
            enabled: !blurWindows.visible

            DiagnosticWindow {
                id: diagnosticWindow
                objectName: "diagnosticWindow"
                onOk: { W.hideModal(diagnosticWindow); if (callback) callback() }
                onCancel: { W.hideModal(diagnosticWindow); if (cancelCallback) cancelCallback() }
            }
            CreateProfileWindow {
                id: createProfileWindow
                objectName: "createProfileWindow"
                onCancel: W.hideModal(createProfileWindow)
            }
            EditProfileWindow {
                id: editProfileWindow
                objectName: "editProfileWindow"
                onCancel: W.hideModal(editProfileWindow)
            }
            CreateNetworkProfileWindow {
                id: createNetworkProfileWindow
                objectName: "createNetworkProfileWindow"
                onCancel: W.hideModal(createNetworkProfileWindow)
            }
            EditNetworkProfileWindow {
                id: editNetworkProfileWindow
                objectName: "editNetworkProfileWindow"
                onCancel: W.hideModal(editNetworkProfileWindow)
            }
            DeleteProfileWindow {
                id: deleteProfileWindow
                objectName: "deleteProfileWindow"
                onCancel: W.hideModal(deleteProfileWindow)
            }
            ChangePasswordWindow {
                id: changePasswordWindow
                objectName: "changePasswordWindow"
                onOk: { W.hideModal(changePasswordWindow); if (callback) callback() }
                onCancel: { W.hideModal(changePasswordWindow); if (cancelCallback) cancelCallback() }
            }
            DomainAdminAuthWindow {
                id: domainAdminAuthWindow
                objectName: "domainAdminAuthWindow"
                onOk: { W.hideModal(domainAdminAuthWindow); if (callback) callback() }
                onCancel: { W.hideModal(domainAdminAuthWindow); if (cancelCallback) cancelCallback() }
            }
            DomainUserAuthWindow {
                id: domainUserAuthWindow
                objectName: "domainUserAuthWindow"
                onOk: {
                    W.hideModal(domainUserAuthWindow)
                    W.showPreloader()
                    if (callback) callback()
                    W.hidePreloader()
                }
                onCancel: { W.hideModal(domainUserAuthWindow); if (cancelCallback) cancelCallback() }
            }
            UpdateSettingsWindow {
                id: updateSettingsWindow
                objectName: "updateSettingsWindow"
                onCancel: { updateSettingsWindow.refresh(); W.hideModal(updateSettingsWindow) }
            }
            DomainTypeWindow {
                id: domainTypeWindow
                objectName: "domainTypeWindow"
                onOk: {
                    W.hideModal(domainTypeWindow)
                    hideBlurs()
                    gotoNext(twoStepsSettingsScreen, "twoStepsSettingsScreen")
                }
                onCancel: W.hideModal(domainTypeWindow)
            }
            CreateCertWindow {
                id: createCertWindow
                objectName: "createCertWindow"
                onCancel: W.hideModal(createCertWindow)
            }
            CertInfoWindow {
                id: certInfoWindow
                objectName: "certInfoWindow"
                onCancel: W.hideModal(certInfoWindow)
            }
            DeleteCertWindow {
                id: deleteCertWindow
                objectName: "deleteCertWindow"
                onCancel: W.hideModal(deleteCertWindow)
            }
            TokenEjectActionWindow {
                id: tokenEjectActionWindow
                objectName: "tokenEjectActionWindow"
                onOk: W.hideModal(tokenEjectActionWindow)
                onCancel: W.hideModal(tokenEjectActionWindow)
            }
            TokenEjectActionRemoteWindow {
                id: tokenEjectActionRemoteWindow
                objectName: "tokenEjectActionRemoteWindow"
                onOk: W.hideModal(tokenEjectActionRemoteWindow)
                onCancel: W.hideModal(tokenEjectActionRemoteWindow)
            }
            ChainVerificationWindow {
                id: chainVerificationWindow
                objectName: "chainVerificationWindow"
                onOk: {
                    W.hideModal(chainVerificationWindow)
                    W.showPreloader()
                    if (callback) callback()
                    W.hidePreloader()
                }
                onCancel: W.hideModal(chainVerificationWindow)
            }
            BindCertWindow {
                id: bindCertWindow
                objectName: "bindCertWindow"
                onCancel: {
                    W.showPreloader()
                    BindCertTableController.updateModel()
                    W.hidePreloader()
                    W.hideModal(bindCertWindow)
                }
            }
            KdcHostNamesWindow {
                id: kdcHostNamesWindow
                objectName: "kdcHostNamesWindow"
                onOk: { W.hideModal(kdcHostNamesWindow); if (callback) callback() }
                onCancel: { W.hideModal(kdcHostNamesWindow); if (cancelCallback) cancelCallback() }
            }
            TokenAuthWindow {
                id: tokenAuthWindow
                objectName: "tokenAuthWindow"
            }
        }

        FastBlur {
            id: blurWindows
            anchors.fill: windowsLayer
            source: windowsLayer
            radius: 16
            visible: confirmationWindow.visible || notificationWindow.visible
            MouseArea { anchors.fill: parent }
        }

        ConfirmationWindow {
            id: confirmationWindow
        }
        NotificationWindow {
            id: notificationWindow
        }
    }

    FastBlur {
        id: blurAll
        anchors.fill: everything
        source: everything
        radius: 32
        visible: false
        MouseArea { anchors.fill: parent }
    }

    CustomPreloader {
        id: preloader
        objectName: "preloader"
        anchors.fill: parent
        visible: false
    }
}
