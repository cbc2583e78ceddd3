import QtQuick 2.15
import QtQuick.Controls 2.15
import Config 1.0
import "../components"

// The licence agreement: it can be accepted only after it was scrolled to its end.
ScreenFrame {
    id: screen

    signal next()
    signal back()

    title: qsTr("Лицензионное соглашение") + Translator.emptyString
    nextActive: acceptBox.checked
    onNextClicked: screen.next()
    onBackClicked: screen.back()

    // A text that fits without scrolling has no end to scroll to: it counts as read.
    function checkRead() {
        if (licenseView.contentHeight <= licenseView.height || (licenseView.atYEnd && licenseView.contentY > 0))
            Config.isLicenseRead = true
    }

    Rectangle {
        anchors.top: parent.top
        anchors.topMargin: 16
        anchors.bottom: acceptBox.top
        anchors.bottomMargin: 16
        anchors.left: parent.left
        anchors.right: parent.right
        border.color: "#c8c8c8"

        Flickable {
            id: licenseView
            objectName: "licenseView"
            anchors.fill: parent
            anchors.margins: 8
            clip: true
            contentWidth: width
            contentHeight: licenseText.paintedHeight
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {
                objectName: "licenseScrollBar"
                policy: ScrollBar.AlwaysOn
            }
            onContentYChanged: screen.checkRead()
            onContentHeightChanged: screen.checkRead()
            onHeightChanged: screen.checkRead()

            TextEdit {
                id: licenseText
                objectName: "licenseText"
                width: licenseView.width - 16
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                textFormat: TextEdit.RichText
                text: Translator.licenseText
            }
        }
    }

    CustomCheckBoxWithText {
        id: acceptBox
        objectName: "licenseAccept"
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        enabled: Config.isLicenseRead
        onEnabledChanged: if (!enabled) checked = false
        text: qsTr("Я прочитал лицензионное соглашение и принимаю его.") + Translator.emptyString
    }

    Component.onCompleted: if (!Config.isLicenseRead) acceptBox.checked = false
}
