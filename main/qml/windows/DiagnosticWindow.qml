import QtQuick 2.15
import QtQuick.Dialogs 1.3
import "../components"
import "../js/windows.js" as W

// Diagnostics: SSSD's extended logging on and off, and an archive of the
// logs and settings collected into a folder of the administrator's choice.
ModalWindow {
    id: window

    property var callback: null
    property var cancelCallback: null
    // Set while the box shows the file's state, so that showing is not acting.
    property bool reading: false
    // The archive's default place: the administrator's own home (root's
    // when started without sudo or pkexec), never a folder such as /tmp
    // where any user may plant something at the archive's name.
    readonly property string defaultFolder: SystemController.getPkexecUserHome() || "/root"

    signal ok()
    signal cancel()

    title: qsTr("Диагностика") + Translator.emptyString
    implicitWidth: 560
    implicitHeight: 300

    function readSssdState() {
        reading = true
        sssdBox.checked = SystemController.isExtendedSssdLogsEnable()
        reading = false
    }

    function switchSssdLogs(enable) {
        W.showPreloader()
        const done = SystemController.enableExtendedSssdLogs(enable)
        W.hidePreloader()
        if (done && enable) {
            W.showModalNotification(qsTr("Расширенные логи служб SSSD успешно включены.                    Перед сбором логов повторите вход в систему с использованием электронного ключа Orvane                    для более глубокой диагностики.") + Translator.emptyString, "")
        } else if (done) {
            W.showModalNotification(qsTr("Расширенные логи служб SSSD отключены") + Translator.emptyString, "")
        } else {
            W.showModalError(qsTr("Произошла ошибка в процессе %1 расширенных логов служб SSSD")
                             .arg(enable ? qsTr("включения") : qsTr("отключения")) + Translator.emptyString, "")
            readSssdState()
        }
    }

    function collect() {
        W.showPreloader()
        const archive = SystemController.logCollection(folderField.text)
        W.hidePreloader()
        if (archive === "") {
            // The controller's own reason, when it gave one, is already shown.
            if (!W.isErrorActive())
                W.showModalError(qsTr("Произошла ошибка в процессе получения логов") + Translator.emptyString, "")
            return
        }
        window.ok()
        W.showModalNotification(qsTr("Логи успешно собраны и находятся в архиве: %1").arg(archive) + Translator.emptyString, "")
    }

    onVisibleChanged: if (visible) readSssdState()

    // Made on first use: the dialog's module is needed only for this button.
    Loader {
        id: folderDialog
        active: false
        sourceComponent: FileDialog {
            selectFolder: true
            folder: "file://" + window.defaultFolder
            title: qsTr("Укажите директорию сбора логов") + Translator.emptyString
            onAccepted: folderField.text = SystemController.urlToPath(fileUrl)
        }
        onLoaded: item.open()
    }

    Column {
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 16

        Row {
            width: parent.width
            spacing: 12

            CustomTextArea {
                id: folderField
                objectName: "diagnosticFolder"
                width: parent.width - openButton.width - parent.spacing
                title: qsTr("Укажите директорию сбора логов") + Translator.emptyString
                text: window.defaultFolder
            }
            CustomButton {
                id: openButton
                objectName: "diagnosticOpenFolder"
                anchors.bottom: folderField.bottom
                text: qsTr("Открыть") + Translator.emptyString
                color: "white"
                textColor: "#2a72c7"
                onClick: folderDialog.active ? folderDialog.item.open() : (folderDialog.active = true)
            }
        }
        CustomCheckBoxWithText {
            id: sssdBox
            objectName: "diagnosticSssd"
            width: parent.width
            text: qsTr("Включить расширенные логи службы SSSD") + Translator.emptyString
            onCheckedChanged: if (!window.reading) window.switchSssdLogs(checked)
        }
    }

    Row {
        anchors.bottom: parent.bottom
        anchors.right: parent.right
        spacing: 12

        CustomButton {
            objectName: "diagnosticCollect"
            isDefault: true
            text: qsTr("Собрать") + Translator.emptyString
            onClick: window.collect()
        }
        CustomButton {
            objectName: "diagnosticCancel"
            isCancel: true
            text: qsTr("Отмена") + Translator.emptyString
            color: "white"
            textColor: "#2a72c7"
            onClick: window.cancel()
        }
    }
}
