import QtQuick 2.15
import QtQuick.Controls 2.15
import "../components"
import "../js/windows.js" as W

// Errors and notifications; in install mode it asks whether to install the
// missing packages it lists.
ModalWindow {
    id: window

    property var callback: null
    property string keptTitle: ""
    property string keptMessage: ""
    property string message: ""
    readonly property int errInstal: 1
    readonly property int exitInstal: 2
    readonly property int errCreateFile: 3
    readonly property int net: 1
    readonly property int remote: 2
    property bool isCenterText: false
    property bool success: true
    property bool install: false
    property int typeInstall: net

    objectName: "notificationWindow"
    implicitWidth: 520
    implicitHeight: 320
    focus: visible
    // The question of install mode comes after the window opened.
    onInstallChanged: if (visible) takeFocus()

    // Hides the window, shows an error that was kept while this one was up,
    // then runs the callback.
    function close() {
        const action = window.callback
        W.hideModal(window)
        if (window.keptMessage !== "") {
            const kept = window.keptMessage
            const keptTitle = window.keptTitle
            window.keptMessage = ""
            window.keptTitle = ""
            W.showModalTitleNotificationOnStatus(kept, keptTitle, "", false)
        }
        if (action)
            action()
    }

    function missingPackages() {
        return window.typeInstall === window.net ? ConfigurationController.checkingPackagesFromNetAuth()
                                                 : ConfigurationController.checkingPackagesFromRemoteConnect()
    }

    function installMissing() {
        W.showPreloader()
        const list = missingPackages()
        const result = ConfigurationController.installPackages(list)
        W.hidePreloader()
        const action = window.callback
        window.callback = null
        W.hideModal(window)
        if (result === window.errInstal || result === window.errCreateFile)
            W.showModalError(qsTr("Ошибка установки пакетов!") + Translator.emptyString, "")
        else if (result === window.exitInstal)
            W.showModalError(qsTr("Терминал был принудительно закрыт. Установка не завершена!") + Translator.emptyString, "")
        else
            W.showModalTitleNotification(qsTr("Пакеты:\n") + Translator.emptyString + list + qsTr("Успешно установлены!") + Translator.emptyString,
                                         qsTr("Успешно") + Translator.emptyString, "")
        window.callback = action
    }

    Image {
        id: statusImage
        objectName: "notificationStatusImage"
        anchors.top: parent.top
        anchors.left: parent.left
        source: window.success ? "qrc:/qml/images/success.svg" : "qrc:/qml/images/failure.svg"
        sourceSize.width: 48
        sourceSize.height: 48
    }

    ScrollView {
        id: messageView
        anchors.top: parent.top
        anchors.left: statusImage.right
        anchors.leftMargin: 16
        anchors.right: parent.right
        anchors.bottom: buttons.top
        anchors.bottomMargin: 12
        clip: true
        // The text wraps at the view's width: its unwrapped width would let
        // the view scroll sideways into nothing.
        contentWidth: availableWidth

        TextEdit {
            objectName: "notificationText"
            width: messageView.availableWidth
            readOnly: true
            selectByMouse: true
            wrapMode: TextEdit.Wrap
            textFormat: TextEdit.AutoText
            horizontalAlignment: window.isCenterText ? TextEdit.AlignHCenter : TextEdit.AlignLeft
            font.pixelSize: 14
            text: window.message
        }
    }

    Row {
        id: buttons
        anchors.bottom: parent.bottom
        anchors.right: parent.right
        spacing: 12

        CustomButton {
            objectName: "notificationOk"
            isDefault: true
            isCancel: true
            visible: !window.install
            text: "OK"
            onClick: window.close()
        }
        CustomButton {
            objectName: "notificationYes"
            visible: window.install
            text: qsTr("Да") + Translator.emptyString
            primary: false
            onClick: window.installMissing()
        }
        CustomButton {
            objectName: "notificationNo"
            isDefault: true
            isCancel: true
            visible: window.install
            text: qsTr("Нет") + Translator.emptyString
            onClick: window.close()
        }
    }
}
