import QtQuick 2.15
import QtQuick.Controls 2.15

// Drop-down list with a title above it. A click on the box opens the list
// and a second click closes it again.
Item {
    id: root

    property alias title: titleText.text
    property alias model: box.model
    property alias textRole: box.textRole
    property alias currentIndex: box.currentIndex
    readonly property alias currentText: box.currentText
    readonly property alias count: box.count
    readonly property bool popupVisible: box.popup.visible
    readonly property alias comboBox: box

    signal activated(int index)

    implicitWidth: box.implicitWidth
    implicitHeight: column.implicitHeight
    opacity: enabled ? 1.0 : 0.5

    Column {
        id: column
        width: root.width
        spacing: 6

        Text {
            id: titleText
            visible: text !== ""
            font.pixelSize: 14
        }

        ComboBox {
            id: box
            objectName: root.objectName === "" ? "" : root.objectName + "Box"
            width: root.width
            font.pixelSize: 14
            onActivated: function(index) { root.activated(index) }

            background: Rectangle {
                implicitWidth: 200
                implicitHeight: 36
                radius: 4
                color: "white"
                border.color: (box.hovered || box.popup.visible) ? "#2a72c7" : "#8a8a8a"
            }

            // The list toggles on the box's own clicks: the list's closing on a
            // press outside it would otherwise reopen it on the same click.
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: box.popup.visible ? box.popup.close() : box.popup.open()
            }

            FocusFrame {
                cornerRadius: 4
            }
        }
    }
}
