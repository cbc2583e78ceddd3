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

    // The keys a reader scrolls a text with: a line, a page, or to either
    // end, so that the text can be read to its end by keyboard alone.
    function scrollByKey(event) {
        const line = 40
        const last = Math.max(0, licenseView.contentHeight - licenseView.height)
        let target = licenseView.contentY
        if (event.key === Qt.Key_Down)
            target += line
        else if (event.key === Qt.Key_Up)
            target -= line
        else if (event.key === Qt.Key_PageDown)
            target += licenseView.height - line
        else if (event.key === Qt.Key_PageUp)
            target -= licenseView.height - line
        else if (event.key === Qt.Key_End)
            target = last
        else if (event.key === Qt.Key_Home)
            target = 0
        else
            return
        licenseView.contentY = Math.max(0, Math.min(last, target))
        event.accepted = true
    }

    firstControl: licenseView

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
            activeFocusOnTab: true
            Keys.onPressed: screen.scrollByKey(event)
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
                // A click to select leaves the text its copy keys; the
                // scrolling keys stay the view's.
                Keys.onPressed: screen.scrollByKey(event)
            }
        }

        FocusFrame {
            target: licenseText.activeFocus ? licenseText : licenseView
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
