import QtQuick 2.15

// The frame drawn around whatever control holds the keyboard focus: every
// control of the wizard shows the same one, so a keyboard user always sees
// where the next key goes. It surrounds the item it is anchored to (by
// default its parent) and shows while `target` has the active focus.
Rectangle {
    property Item target: parent
    property real cornerRadius: 3

    objectName: "focusFrame"
    visible: target !== null && target.activeFocus
    anchors.fill: parent
    anchors.margins: -4
    radius: cornerRadius + 3
    color: "transparent"
    border.color: "#f0a030"
    border.width: 2
}
