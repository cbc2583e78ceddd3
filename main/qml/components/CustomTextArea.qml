import QtQuick 2.15
import QtQuick.Controls 2.15

// Text field of a window form, with a title above it. A password field hides
// its text behind an eye button that shows and hides it. A right click or a
// press and hold opens the cut, copy and paste menu; pasting from it emits
// menuInsert.
//
// The text fields of one window form a chain, the window's
// `listOfTextElements`: Enter moves the focus on to the next empty field and,
// once every field is filled, runs actionOnCompleted.
FocusScope {
    id: root

    property color backgroundColor: "white"
    property alias title: titleText.text
    property bool isPassword: false
    property bool passwordShown: false
    property var actionOnCompleted: null
    property alias text: field.text
    property alias placeholderText: field.placeholderText
    property alias readOnly: field.readOnly
    property alias validator: field.validator
    readonly property alias textField: field
    readonly property alias contextMenu: menu

    signal menuInsert()

    implicitWidth: field.implicitWidth
    implicitHeight: column.implicitHeight
    opacity: enabled ? 1.0 : 0.5

    // The chain this field belongs to: the nearest enclosing item that
    // declares listOfTextElements, or this field alone.
    function textElements() {
        for (let item = root.parent; item; item = item.parent) {
            if (item.listOfTextElements !== undefined && item.listOfTextElements !== null)
                return item.listOfTextElements
        }
        return [root]
    }

    function checkEmptyText() {
        const elements = textElements()
        const own = elements.indexOf(root)
        for (let step = 1; step <= elements.length; ++step) {
            const next = elements[(own + step) % elements.length]
            if (next.text === "") {
                next.forceActiveFocus()
                return
            }
        }
        if (actionOnCompleted)
            actionOnCompleted()
    }

    Column {
        id: column
        width: root.width
        spacing: 6

        Text {
            id: titleText
            visible: text !== ""
            font.pixelSize: 14
        }

        CustomTextField {
            id: field
            focus: true
            objectName: root.objectName === "" ? "" : root.objectName + "Field"
            width: root.width
            maximumLength: 255
            selectByMouse: true
            font.pixelSize: 14
            rightPadding: root.isPassword ? eye.width + 12 : leftPadding
            echoMode: root.isPassword && !root.passwordShown ? TextInput.Password : TextInput.Normal

            background: Rectangle {
                implicitWidth: 200
                implicitHeight: 36
                radius: 4
                color: root.backgroundColor
                border.color: field.activeFocus ? "#2a72c7" : "#8a8a8a"
            }

            Keys.onReturnPressed: root.checkEmptyText()
            Keys.onEnterPressed: root.checkEmptyText()
            onPressAndHold: menu.popup()

            MouseArea {
                anchors.fill: parent
                acceptedButtons: Qt.RightButton
                cursorShape: Qt.IBeamCursor
                onClicked: menu.popup()
            }

            // An eye drawn from shapes; struck through while the text is hidden.
            Item {
                id: eye
                objectName: "eyeButton"
                visible: root.isPassword
                width: 28
                height: 28
                anchors.right: parent.right
                anchors.rightMargin: 6
                anchors.verticalCenter: parent.verticalCenter

                Rectangle {
                    anchors.centerIn: parent
                    width: 20
                    height: 12
                    radius: 6
                    border.color: "#555555"
                    color: "transparent"

                    Rectangle {
                        anchors.centerIn: parent
                        width: 6
                        height: 6
                        radius: 3
                        color: "#555555"
                    }
                }
                Rectangle {
                    visible: !root.passwordShown
                    anchors.centerIn: parent
                    width: 24
                    height: 2
                    rotation: -35
                    color: "#555555"
                }

                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: root.passwordShown = !root.passwordShown
                }
            }

            Menu {
                id: menu

                MenuItem {
                    objectName: "cutItem"
                    text: qsTr("Вырезать") + Translator.emptyString
                    enabled: !field.readOnly && field.echoMode === TextInput.Normal && field.selectedText !== ""
                    onTriggered: field.cut()
                }
                MenuItem {
                    objectName: "copyItem"
                    text: qsTr("Копировать") + Translator.emptyString
                    enabled: field.echoMode === TextInput.Normal && field.selectedText !== ""
                    onTriggered: field.copy()
                }
                MenuItem {
                    objectName: "pasteItem"
                    text: qsTr("Вставить") + Translator.emptyString
                    enabled: !field.readOnly
                    onTriggered: {
                        field.paste()
                        root.menuInsert()
                    }
                }
            }
        }
    }
}
