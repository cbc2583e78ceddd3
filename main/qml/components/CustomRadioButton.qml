import QtQuick 2.15

// Round radio button with an optional title beside it. In a group it is
// checked exactly while the group's `selected` is this button; a click selects
// it (a radio button is never unchecked by its own click) and emits
// clickForButton. Disabled, it ignores clicks. A button of a group takes
// the keyboard focus by Tab, Space selects it as a click does, and the
// arrow keys move to the group's other buttons; the circle of a bigger
// choice leaves that to the choice.
Item {
    id: radio

    property int buttonSize: 20
    property string titleText: ""
    property bool checkedRadio: false
    property var radioGroup: null
    property int pixelSize: 14

    signal clickForButton()

    implicitWidth: circle.width + (titleText === "" ? 0 : 10 + title.implicitWidth)
    implicitHeight: Math.max(buttonSize, title.implicitHeight)
    opacity: enabled ? 1.0 : 0.4
    activeFocusOnTab: radioGroup !== null

    Keys.onSpacePressed: {
        radio.select()
        radio.clickForButton()
    }
    Keys.onUpPressed: radio.chooseNeighbour(-1)
    Keys.onLeftPressed: radio.chooseNeighbour(-1)
    Keys.onDownPressed: radio.chooseNeighbour(1)
    Keys.onRightPressed: radio.chooseNeighbour(1)

    // As in any radio group, an arrow key moves the focus and the choice
    // to the next button of the group.
    function chooseNeighbour(step) {
        const next = radioGroup !== null ? radioGroup.neighbour(radio, step) : null
        if (next === null)
            return
        next.forceActiveFocus(Qt.TabFocusReason)
        next.select()
        next.clickForButton()
    }

    function select() {
        if (radioGroup)
            radioGroup.selected = radio
        else
            checkedRadio = true
    }

    // In a group the group's choice decides, whoever made it.
    readonly property bool selectedInGroup: radioGroup !== null && radioGroup.selected === radio
    onSelectedInGroupChanged: if (radioGroup !== null) checkedRadio = selectedInGroup

    Rectangle {
        id: circle
        width: radio.buttonSize
        height: radio.buttonSize
        radius: width / 2
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        color: "white"
        border.color: (mouse.containsMouse || radio.checkedRadio) ? "#2a72c7" : "#8a8a8a"
        border.width: mouse.pressed ? 2 : 1

        Rectangle {
            anchors.centerIn: parent
            width: parent.width / 2
            height: width
            radius: width / 2
            color: "#2a72c7"
            visible: radio.checkedRadio
        }
    }

    Text {
        id: title
        anchors.left: circle.right
        anchors.leftMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        visible: radio.titleText !== ""
        text: radio.titleText
        font.pixelSize: radio.pixelSize
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: {
            radio.select()
            radio.clickForButton()
        }
    }

    FocusFrame {
        cornerRadius: 4
    }
}
