import QtQuick 2.15

// A modal window this build does not have yet. It says so, and closing it
// emits cancel (never ok), so a caller never goes on as if the window's job
// had been done. The main window hides it on cancel.
ModalWindow {
    id: placeholder

    property var callback: null
    property var cancelCallback: null

    signal ok()
    signal cancel()

    implicitHeight: 200

    function close() {
        placeholder.cancel()
    }

    Text {
        objectName: "notAvailableText"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        text: qsTr("Это окно недоступно в этой версии программы.") + Translator.emptyString
        font.pixelSize: 14
        wrapMode: Text.WordWrap
    }

    CustomButton {
        objectName: "closeButton"
        anchors.bottom: parent.bottom
        anchors.right: parent.right
        text: qsTr("Закрыть") + Translator.emptyString
        onClick: placeholder.close()
    }
}
