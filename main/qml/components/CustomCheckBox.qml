import QtQuick 2.15
import QtQuick.Controls 2.15

// Check box whose hover and press can be mirrored from a neighbouring label.
// Tab or a click gives it the keyboard focus and Space toggles it; it draws
// the focus frame around itself unless `ownFocusFrame` is off for an owner
// that frames box and label.
CheckBox {
    id: box

    property bool hoveredText: false
    property bool pressedText: false
    property bool ownFocusFrame: true

    padding: 0
    indicator: Rectangle {
        implicitWidth: 20
        implicitHeight: 20
        x: box.leftPadding
        y: (box.height - height) / 2
        radius: 3
        opacity: box.enabled ? 1.0 : 0.4
        border.color: (box.hovered || box.hoveredText) ? "#2a72c7" : "#8a8a8a"
        border.width: (box.pressed || box.pressedText) ? 2 : 1

        Rectangle {
            anchors.centerIn: parent
            width: 12
            height: 12
            radius: 2
            color: "#2a72c7"
            visible: box.checked
        }
    }

    FocusFrame {
        visible: box.ownFocusFrame && box.activeFocus
    }
}
