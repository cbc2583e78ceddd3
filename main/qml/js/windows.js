// Opening and closing of the wizard's modal windows. The functions work on the
// main window's items (mainWindow, the blurs, the notification and
// confirmation windows and the preloader), which every screen and window
// reaches through the main window's context.

function showPreloader() {
    preloader.visible = true
    blurAll.visible = true
}

function hidePreloader() {
    preloader.visible = false
    blurAll.visible = false
}

function blursShown() {
    return blurSideBar.visible || blurRightArea.visible
}

// overlapedScreen: "" leaves the blur's source alone; an item is blurred
// itself; any other value means the right area.
function showBlurs(overlapedScreen) {
    if (overlapedScreen !== "" && overlapedScreen !== undefined && overlapedScreen !== null && !blursShown())
        blurRightArea.source = (typeof overlapedScreen === "object") ? overlapedScreen : rightArea
    blurSideBar.visible = true
    blurRightArea.visible = true
}

function showModal(screen, overlapedScreen) {
    if (!screen.visible) {
        mainWindow.keepScreenFocus()
        screen.visible = true
        mainWindow.modalWindowCounter++
    }
    showBlurs(overlapedScreen)
    mainWindow.settleKeyboardFocus()
}

function showModalWithCallback(screen, overlapedScreen, callback) {
    screen.callback = callback
    showModal(screen, overlapedScreen)
}

function showModalWithCallbacks(screen, overlapedScreen, ok, cancel) {
    screen.callback = ok
    screen.cancelCallback = cancel
    showModal(screen, overlapedScreen)
}

function isErrorActive() {
    return notificationWindow.visible
}

function saveErrorActivity() {
    notificationWindow.keptMessage = notificationWindow.message
    notificationWindow.keptTitle = notificationWindow.title
}

function returnErrorState() {
    notificationWindow.message = notificationWindow.keptMessage
    notificationWindow.title = notificationWindow.keptTitle
}

// Every notification starts from the same state: no install mode, no callback.
function notify(msg, title, success, callback, overlapedScreen) {
    notificationWindow.install = false
    notificationWindow.isCenterText = false
    notificationWindow.callback = callback
    notificationWindow.message = msg
    notificationWindow.title = title
    notificationWindow.success = success
    showModal(notificationWindow, overlapedScreen)
}

function errorTitle() {
    return qsTr("Ошибка") + Translator.emptyString
}

function notificationTitle() {
    return qsTr("Уведомление") + Translator.emptyString
}

function showError(msg, overlapedScreen) {
    if (isErrorActive())
        saveErrorActivity()
    showModalError(msg, overlapedScreen)
}

function showModalError(msg, overlapedScreen) {
    notify(msg, errorTitle(), false, null, overlapedScreen)
}

function showInstall(type, msg, overlapedScreen) {
    notify(msg, errorTitle(), false, null, overlapedScreen)
    notificationWindow.typeInstall = type
    notificationWindow.install = true
}

function showModalErrorWithCallback(msg, overlapedScreen, callback) {
    notify(msg, errorTitle(), false, callback, overlapedScreen)
}

function showModalNotification(msg, overlapedScreen) {
    notify(msg, notificationTitle(), true, null, overlapedScreen)
}

function showModalNotificationWithCallback(msg, overlapedScreen, callback) {
    notify(msg, notificationTitle(), true, callback, overlapedScreen)
}

function showModalTitleNotification(msg, title, overlapedScreen) {
    notify(msg, title, true, null, overlapedScreen)
}

function showModalTitleNotificationOnStatus(msg, title, overlapedScreen, success) {
    notify(msg, title, success, null, overlapedScreen)
}

function showModalTitleNotificationOnStatusWithCallback(msg, title, overlapedScreen, callback) {
    notify(msg, title, true, callback, overlapedScreen)
    notificationWindow.isCenterText = true
}

// safeDefault: Enter answers "Нет", for every question whose "Да" takes a
// logon or data away (destroys something, ends a way to log on).
function showConfirmation(msg, overlapedScreen, ok, cancel, safeDefault) {
    confirmationWindow.message = msg
    confirmationWindow.safeDefault = safeDefault === true
    confirmationWindow.callback = ok
    confirmationWindow.cancelCallback = cancel
    showModal(confirmationWindow, overlapedScreen)
}

function hideModal(screen) {
    mainWindow.modalWindowCounter--
    if (mainWindow.modalWindowCounter < 0) {
        mainWindow.modalWindowCounter = 0
        console.log("hideModal function was called too many times!")
    }
    screen.visible = false
    if (mainWindow.modalWindowCounter === 0) {
        blurSideBar.visible = false
        blurRightArea.visible = false
    }
    mainWindow.settleKeyboardFocus()
}
