import QtQuick 2.15

// The waiting overlay: a turning logo and the waiting text, centred.
Item {
    id: preloader

    Column {
        anchors.centerIn: parent
        spacing: 16

        Image {
            id: logo
            anchors.horizontalCenter: parent.horizontalCenter
            source: Translator.isRu ? "qrc:/qml/images/logo_ru.svg" : "qrc:/qml/images/logo_en.svg"
            sourceSize.width: 96
            sourceSize.height: 96

            RotationAnimation on rotation {
                running: preloader.visible
                loops: Animation.Infinite
                from: 0
                to: 360
                duration: 1600
            }
        }

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("Подождите, идет выполнение операции") + Translator.emptyString
            font.pixelSize: 16
            font.bold: true
        }
    }
}
