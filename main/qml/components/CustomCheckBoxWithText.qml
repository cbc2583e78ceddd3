import QtQuick 2.15

// Check box with a label; clicking the label toggles the box too.
Item {
    id: root

    property alias checked: box.checked
    property alias text: label.text
    property int textMargin: 15
    property int fontPixelSize: 14
    property string toolTipText: ""
    readonly property alias checkBox: box

    implicitWidth: box.width + textMargin + label.implicitWidth
    implicitHeight: Math.max(box.height, label.implicitHeight)
    opacity: enabled ? 1.0 : 0.5

    CustomCheckBox {
        id: box
        objectName: root.objectName === "" ? "" : root.objectName + "Box"
        anchors.verticalCenter: parent.verticalCenter
        hoveredText: labelMouse.containsMouse
        pressedText: labelMouse.pressed
        ownFocusFrame: false
    }

    Text {
        id: label
        anchors.left: box.right
        anchors.leftMargin: root.textMargin
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        font.pixelSize: root.fontPixelSize
        wrapMode: Text.WordWrap

        MouseArea {
            id: labelMouse
            anchors.fill: parent
            hoverEnabled: true
            enabled: root.enabled
            onClicked: box.toggle()
        }
    }

    FocusFrame {
        target: box
    }
}
