import QtQuick 2.15
import QtQuick.Controls 2.15
import "../components"
import "../js/windows.js" as W

// The fully qualified names of the domain's KDCs that the set-up writes to
// krb5.conf. OK cleans the list and completes names without the domain, and
// after completing shows the list again, so that what is written has been
// seen first.
ModalWindow {
    id: window

    property var callback: null
    property var cancelCallback: null

    signal ok()
    signal cancel()

    objectName: "kdcHostNamesWindow"
    title: qsTr("Укажите полные имена центров распределения ключей Kerberos (KDC)") + Translator.emptyString
    // Wide enough for the whole title in both languages.
    implicitWidth: 780
    implicitHeight: 360

    function reset() {
        KdcHostNamesModel.init()
        if (KdcHostNamesModel.rowCount() === 0)
            KdcHostNamesModel.addEmpty()
    }

    function accept() {
        // An edit still in a field counts.
        forceActiveFocus()
        KdcHostNamesModel.removeInvalid()
        if (KdcHostNamesModel.names().length === 0) {
            W.showModalError(qsTr("Список KDC пуст") + Translator.emptyString, window)
            return
        }
        if (KdcHostNamesModel.addMissingDomain()) {
            W.showModalNotification(qsTr("В некоторые имена было автоматически добавлено название домена. \nПроверьте корректность данных.")
                                    + Translator.emptyString, window)
            return
        }
        window.ok()
    }

    ListView {
        id: list
        objectName: "kdcList"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: addButton.top
        anchors.bottomMargin: 8
        clip: true
        spacing: 6
        model: KdcHostNamesModel
        ScrollBar.vertical: ScrollBar {}

        add: Transition { NumberAnimation { property: "x"; from: -list.width; to: 0; duration: 500 } }
        remove: Transition { NumberAnimation { property: "x"; to: -list.width; duration: 500 } }
        displaced: Transition {
            SequentialAnimation {
                PauseAnimation { duration: 400 }
                NumberAnimation { property: "y"; duration: 300 }
            }
        }

        delegate: Row {
            width: list.width - 12
            spacing: 8
            CustomTextField {
                objectName: "kdcName" + index
                width: parent.width - removeButton.width - parent.spacing
                text: model.name
                selectByMouse: true
                onEditingFinished: KdcHostNamesModel.setData(index, text)
            }
            CustomButtonIcon {
                id: removeButton
                objectName: "kdcRemove" + index
                anchors.verticalCenter: parent.verticalCenter
                wayIcon: "qrc:/qml/images/delete.svg"
                toolTipIcon: qsTr("Удалить строку") + Translator.emptyString
                actionIcon: function() { KdcHostNamesModel.remove(index) }
            }
        }

        // Fading edges while there is more to scroll to.
        Rectangle {
            anchors.top: parent.top
            width: parent.width
            height: 16
            visible: !list.atYBeginning
            gradient: Gradient {
                GradientStop { position: 0.0; color: "white" }
                GradientStop { position: 1.0; color: "transparent" }
            }
        }
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 16
            visible: !list.atYEnd
            gradient: Gradient {
                GradientStop { position: 0.0; color: "transparent" }
                GradientStop { position: 1.0; color: "white" }
            }
        }
    }

    CustomButtonIcon {
        id: addButton
        objectName: "kdcAdd"
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        wayIcon: "qrc:/qml/images/add.svg"
        toolTipIcon: qsTr("Добавить строку") + Translator.emptyString
        actionIcon: function() { KdcHostNamesModel.addEmpty() }
    }

    Row {
        anchors.bottom: parent.bottom
        anchors.right: parent.right
        spacing: 12

        CustomButton {
            objectName: "kdcOk"
            isDefault: true
            text: qsTr("Ok") + Translator.emptyString
            onClick: window.accept()
        }
        CustomButton {
            objectName: "kdcCancel"
            isCancel: true
            text: qsTr("Отмена") + Translator.emptyString
            onClick: window.cancel()
        }
    }
}
