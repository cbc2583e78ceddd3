import QtQuick 2.15

// Rounded push button. While `active` is false it is greyed and emits nothing.
// `isDefault` marks the button Enter presses in its window (drawn with a
// heavier border, as a dialog box marks its default button); `isCancel` the
// one Esc presses. A frame shows while the button holds the keyboard focus:
// only Tab gives a button the focus, a click does not, and Tab passes over a
// greyed one, as over any disabled control. One greyed while it holds the
// focus keeps it until the focus moves on (Qt takes no Tab stop away from
// the item that has the focus).
Rectangle {
    id: button

    property alias text: label.text
    // Filled, or white with a coloured text: a window draws the button Enter
    // presses filled and its other answers white.
    property bool primary: true
    property color textColor: primary ? "white" : "#2a72c7"
    property color borderColor: "#1f5fa8"
    property string iconSource: ""
    property string iconPlace: "none"
    property bool active: true
    property bool isDefault: false
    property bool isCancel: false

    signal click()

    function press() {
        if (active)
            click()
    }

    implicitWidth: Math.max(120, row.implicitWidth + 32)
    implicitHeight: 40
    radius: 6
    color: primary ? "#2a72c7" : "white"
    border.color: borderColor
    border.width: isDefault ? 2 : 1
    opacity: active ? (mouse.pressed ? 0.8 : 1.0) : 0.4
    activeFocusOnTab: active || activeFocus

    // The key is taken once its action is done: a key event handled while the
    // action ran (a dialog it opened hands the release back here) resets the
    // press the Keys handlers share, which would then travel on to the
    // screen's or window's default button and act a second time.
    Keys.onReturnPressed: { button.press(); event.accepted = true }
    Keys.onEnterPressed: { button.press(); event.accepted = true }
    Keys.onSpacePressed: { button.press(); event.accepted = true }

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

    FocusFrame {
        cornerRadius: button.radius
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        cursorShape: button.active ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: button.press()
    }
}
