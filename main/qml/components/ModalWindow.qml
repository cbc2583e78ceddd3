import QtQuick 2.15

// Frame of a modal window of the wizard: a title bar and the content, centred
// over the main window and hidden until a function of windows.js shows it.
// The main window routes Enter to pressDefault and Esc to pressCancel of the
// topmost open window: they press its shown button marked `isDefault` or
// `isCancel`, so a key does exactly what that button does.
Rectangle {
    id: window

    property alias title: titleText.text
    default property alias content: body.data

    function pressDefault() {
        const button = shownButton(window, "isDefault")
        if (button !== null)
            button.press()
    }

    function pressCancel() {
        const button = shownButton(window, "isCancel")
        if (button !== null)
            button.press()
    }

    function shownButton(item, role) {
        for (let i = 0; i < item.children.length; ++i) {
            const child = item.children[i]
            if (!child.visible)
                continue
            if (child[role] === true && typeof child.press === "function")
                return child
            const found = shownButton(child, role)
            if (found !== null)
                return found
        }
        return null
    }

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
