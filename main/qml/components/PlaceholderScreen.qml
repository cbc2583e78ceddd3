import QtQuick 2.15

// A wizard step this build does not have yet. It says so and offers only the
// way back; it never pretends to have done anything.
ScreenFrame {
    id: placeholder

    signal next()
    signal back()

    showNext: false
    onBackClicked: placeholder.back()

    Text {
        objectName: "notAvailableText"
        anchors.fill: parent
        anchors.topMargin: 24
        text: qsTr("Этот шаг мастера недоступен в этой версии программы.") + Translator.emptyString
        font.pixelSize: 16
        wrapMode: Text.WordWrap
    }
}
