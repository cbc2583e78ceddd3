import QtQuick 2.15

// Rounded push button. While `active` is false it is greyed and emits nothing.
Rectangle {
    id: button

    property alias text: label.text
    property color textColor: "white"
    property color borderColor: "#1f5fa8"
    property string iconSource: ""
    property string iconPlace: "none"
    property bool active: true

    signal click()

    implicitWidth: Math.max(120, row.implicitWidth + 32)
    implicitHeight: 40
    radius: 6
    color: "#2a72c7"
    border.color: borderColor
    border.width: 1
    opacity: active ? (mouse.pressed ? 0.8 : 1.0) : 0.4
    activeFocusOnTab: true

    Keys.onReturnPressed: if (active) button.click()
    Keys.onEnterPressed: if (active) button.click()
    Keys.onSpacePressed: if (active) button.click()

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 8
        layoutDirection: button.iconPlace === "left" ? Qt.RightToLeft : Qt.LeftToRight

        Text {
            id: label
            color: button.textColor
            font.pixelSize: 14
            anchors.verticalCenter: parent.verticalCenter
        }
        Image {
            visible: button.iconPlace !== "none" && button.iconSource !== ""
            source: button.iconSource
            sourceSize.width: 16
            sourceSize.height: 16
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        cursorShape: button.active ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: if (button.active) button.click()
    }
}
