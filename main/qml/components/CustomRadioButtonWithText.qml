import QtQuick 2.15

// A choice of a wizard screen: a radio circle beside a title and a
// description, optionally with a separator line under it. It is checked
// exactly while its group's `selected` is this item; a click anywhere on it,
// or Space while it has the keyboard focus, selects it and emits click. Tab
// reaches every choice; the arrow keys move the focus and the choice to the
// next shown and enabled choice of the same group, as in a radio group.
Item {
    id: choice

    readonly property bool checked: radioGroup !== null && radioGroup.selected === choice
    property bool lineEnabled: false
    property var radioGroup: null
    readonly property alias getRadioButton: circle
    property int circleSize: 30
    property int circleSpace: 25
    property alias title: titleText.text
    property alias description: descriptionText.text
    property int titlePixelSize: 16
    property int descriptionPixelSize: 13
    property int titleWeight: Font.Bold

    signal click()

    implicitWidth: circleSize + circleSpace + Math.max(titleText.implicitWidth, descriptionText.implicitWidth)
    implicitHeight: Math.max(circleSize, texts.implicitHeight) + (lineEnabled ? 17 : 0)
    opacity: enabled ? 1.0 : 0.5
    activeFocusOnTab: true

    function choose() {
        if (choice.radioGroup)
            choice.radioGroup.selected = choice
        choice.click()
    }

    function chooseNeighbour(step) {
        const next = choice.radioGroup !== null ? choice.radioGroup.neighbour(choice, step) : null
        if (next === null)
            return
        next.forceActiveFocus(Qt.TabFocusReason)
        next.choose()
    }

    Keys.onSpacePressed: choice.choose()
    Keys.onUpPressed: choice.chooseNeighbour(-1)
    Keys.onLeftPressed: choice.chooseNeighbour(-1)
    Keys.onDownPressed: choice.chooseNeighbour(1)
    Keys.onRightPressed: choice.chooseNeighbour(1)

    CustomRadioButton {
        id: circle
        anchors.left: parent.left
        anchors.verticalCenter: texts.verticalCenter
        buttonSize: choice.circleSize
        checkedRadio: choice.checked
    }

    Column {
        id: texts
        anchors.top: parent.top
        anchors.left: circle.right
        anchors.leftMargin: choice.circleSpace
        anchors.right: parent.right
        spacing: 4

        Text {
            id: titleText
            width: parent.width
            font.pixelSize: choice.titlePixelSize
            font.weight: choice.titleWeight
            wrapMode: Text.WordWrap
        }
        Text {
            id: descriptionText
            width: parent.width
            visible: text !== ""
            color: "#555555"
            font.pixelSize: choice.descriptionPixelSize
            wrapMode: Text.WordWrap
        }
    }

    Rectangle {
        objectName: "separatorLine"
        visible: choice.lineEnabled
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        height: 1
        color: "#d8d8d8"
    }

    // Above the circle, so that a click on it selects through here as well
    // and the circle never takes the choice into its own hands. The group
    // moves the keyboard focus along while it holds it, so that the frame
    // stays on the chosen one.
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: choice.choose()
    }

    FocusFrame {
        cornerRadius: 4
    }
}
