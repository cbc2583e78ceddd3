import QtQuick 2.15

// Frame of a modal window of the wizard: a title bar and the content, centred
// over the main window and hidden until a function of windows.js shows it.
Rectangle {
    id: window

    property alias title: titleText.text
    default property alias content: body.data

    visible: false
    anchors.centerIn: parent
    implicitWidth: 480
    implicitHeight: 300
    width: implicitWidth
    height: implicitHeight
    radius: 8
    color: "white"
    border.color: "#c8c8c8"

    // Swallows clicks so that nothing behind the window reacts.
    MouseArea {
        anchors.fill: parent
    }

    Rectangle {
        id: titleBar
        height: 40
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        radius: window.radius
        color: "#2a72c7"

        Text {
            id: titleText
            objectName: "windowTitle"
            anchors.verticalCenter: parent.verticalCenter
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.right: parent.right
            anchors.rightMargin: 16
            elide: Text.ElideRight
            color: "white"
            font.pixelSize: 16
            font.bold: true
        }
    }

    Item {
        id: body
        anchors.top: titleBar.bottom
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 16
    }
}
