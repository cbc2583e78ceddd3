import QtQuick 2.15
import "../components"

// Asked when the domain's kind could not be found out: the choice becomes
// the network logon's domain type, and the wizard goes on.
ModalWindow {
    id: window

    signal ok()
    signal cancel()

    objectName: "domainTypeWindow"
    title: qsTr("Аутентификация") + Translator.emptyString
    implicitWidth: 420
    implicitHeight: 250

    function accept() {
        ConfigurationController.setNetworkDomainType(choices.selected === adChoice)
        window.ok()
    }

    onVisibleChanged: if (visible) choices.selected = adChoice

    CustomButtonGroup {
        id: choices
    }

    Text {
        id: prompt
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        font.pixelSize: 15
        text: qsTr("Выберите тип домена") + Translator.emptyString
    }

    Column {
        anchors.top: prompt.bottom
        anchors.topMargin: 16
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 12

        CustomRadioButtonWithText {
            id: adChoice
            objectName: "domainTypeAD"
            width: parent.width
            radioGroup: choices
            circleSize: 22
            circleSpace: 14
            titleWeight: Font.Normal
            title: "Active Directory / Samba"
        }
        CustomRadioButtonWithText {
            id: ipaChoice
            objectName: "domainTypeFreeIpa"
            width: parent.width
            radioGroup: choices
            circleSize: 22
            circleSpace: 14
            titleWeight: Font.Normal
            title: "FreeIPA"
        }
    }

    // Cancel leaves the logon-kind screen as it was: nothing is stored.
    Row {
        anchors.bottom: parent.bottom
        anchors.right: parent.right
        spacing: 12

        CustomButton {
            objectName: "domainTypeOk"
            isDefault: true
            text: "OK"
            onClick: window.accept()
        }
        CustomButton {
            objectName: "domainTypeCancel"
            isCancel: true
            color: "white"
            textColor: "#2a72c7"
            text: qsTr("Отмена") + Translator.emptyString
            onClick: window.cancel()
        }
    }
}
