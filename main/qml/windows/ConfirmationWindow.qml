import QtQuick 2.15
import "../components"
import "../js/windows.js" as W

// Asks the administrator to confirm an action. Enter answers "Да", or "Нет"
// when `safeDefault` is set for a question whose "Да" destroys something;
// Esc answers "Нет". The answer Enter gives is the one drawn as the default:
// filled, and holding the keyboard focus when the question opens.
ModalWindow {
    id: window

    property var callback: null
    property var cancelCallback: null
    property string message: ""
    property bool safeDefault: false

    objectName: "confirmationWindow"
    title: qsTr("Подтверждение действия") + Translator.emptyString
    implicitWidth: 520
    implicitHeight: 260

    Text {
        objectName: "confirmationText"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: buttons.top
        wrapMode: Text.WordWrap
        textFormat: Text.RichText
        font.pixelSize: 14
        text: window.message
    }

    Row {
        id: buttons
        anchors.bottom: parent.bottom
        anchors.right: parent.right
        spacing: 12

        CustomButton {
            objectName: "confirmationYes"
            isDefault: !window.safeDefault
            primary: isDefault
            text: qsTr("Да") + Translator.emptyString
            onClick: {
                W.showPreloader()
                W.hideModal(window)
                if (window.callback)
                    window.callback()
                W.hidePreloader()
            }
        }
        CustomButton {
            objectName: "confirmationNo"
            isDefault: window.safeDefault
            isCancel: true
            text: qsTr("Нет") + Translator.emptyString
            primary: isDefault
            onClick: {
                W.hideModal(window)
                if (window.cancelCallback)
                    window.cancelCallback()
            }
        }
    }
}
