import QtQuick 2.15
import "../js/windows.js" as W

// What the logon daemon does when the token is removed: a column of choices
// read each time the window is shown. "Выполнить" stores the choice, writes
// the daemon's settings file and restarts the daemon.
ModalWindow {
    id: window

    property var callback: null
    property var cancelCallback: null
    // Each choice: {name (objectName), title, action}.
    property var choices: []
    // The action shown before the stored one has been read.
    property int selectedAction: 0
    // function(): the stored action; function(action): stores it in memory.
    property var readAction: null
    property var writeAction: null

    signal ok()
    signal cancel()

    title: qsTr("Действия при извлечении электронного ключа Orvane") + Translator.emptyString
    implicitWidth: 560
    implicitHeight: 150 + choices.length * 46

    function syncSelection() {
        for (let i = 0; i < choiceList.count; ++i) {
            const item = choiceList.itemAt(i)
            if (item && item.action === selectedAction)
                group.selected = item
        }
    }

    function apply() {
        writeAction(selectedAction)
        const saved = ConfigurationController.updateConfig()
        if (saved && ConfigurationController.restartDaemon()) {
            window.ok()
            W.showModalNotification(qsTr("Настройки успешно сохранены.") + Translator.emptyString, "")
        } else if (!W.isErrorActive()) {
            W.showModalError(qsTr("Непредвиденная ошибка в процессе сохранения конфигурации") + Translator.emptyString, "")
        }
    }

    onSelectedActionChanged: syncSelection()
    onVisibleChanged: if (visible) selectedAction = readAction()

    ControllerErrors {
        target: ConfigurationController
        view: window
    }

    CustomButtonGroup {
        id: group
    }

    Column {
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 16

        Repeater {
            id: choiceList
            model: window.choices

            CustomRadioButtonWithText {
                readonly property int action: modelData.action

                objectName: modelData.name
                width: parent.width
                circleSize: 24
                circleSpace: 16
                radioGroup: group
                title: modelData.title
                titleWeight: Font.Normal
                onClick: window.selectedAction = action
            }
            onItemAdded: window.syncSelection()
        }
    }

    Row {
        anchors.bottom: parent.bottom
        anchors.right: parent.right
        spacing: 12

        CustomButton {
            objectName: "ejectApply"
            isDefault: true
            text: qsTr("Выполнить") + Translator.emptyString
            onClick: window.apply()
        }
        CustomButton {
            objectName: "ejectCancel"
            isCancel: true
            text: qsTr("Отмена") + Translator.emptyString
            color: "white"
            textColor: "#2a72c7"
            onClick: window.cancel()
        }
    }
}
