import QtQuick 2.15
import QtQuick.Controls 2.15

// Drop-down list of check boxes over a checked list model (roles "check" and
// "name", property checkedCount). The box shows how many entries are checked,
// or emptyText while the model has none; a click opens or closes the list.
// With removeUncheckedOnPopupHide the model drops its unchecked entries
// whenever the list closes.
Item {
    id: root

    property alias title: titleText.text
    property string text: qsTr("Выбрано:") + Translator.emptyString + " " + checkedCount
    property string emptyText: qsTr("< Нет данных >") + Translator.emptyString
    property var model: null
    property int popupHeight: 200
    property bool removeUncheckedOnPopupHide: false
    readonly property int checkedCount: model && model.checkedCount !== undefined ? model.checkedCount : 0
    readonly property int rowCount: counter.rows
    readonly property bool isEmpty: rowCount === 0
    readonly property bool popupVisible: popup.visible
    readonly property int animationDuration: 300

    implicitWidth: field.implicitWidth
    implicitHeight: column.implicitHeight
    opacity: enabled ? 1.0 : 0.5

    // Counted from the model itself: the list inside the closed popup does
    // not follow the model until it is shown.
    function updateRowCount() {
        counter.rows = model && model.rowCount ? model.rowCount() : 0
    }

    QtObject {
        id: counter
        property int rows: 0
    }

    onModelChanged: updateRowCount()
    Component.onCompleted: updateRowCount()

    Connections {
        target: root.model
        function onRowsInserted() { root.updateRowCount() }
        function onRowsRemoved() { root.updateRowCount() }
        function onModelReset() { root.updateRowCount() }
    }

    function togglePopup() {
        if (popup.visible)
            popup.close()
        else if (!isEmpty)
            popup.open()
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

        Rectangle {
            id: field
            objectName: root.objectName === "" ? "" : root.objectName + "Field"
            width: root.width
            implicitWidth: 200
            height: 36
            radius: 4
            color: "white"
            border.color: (fieldMouse.containsMouse || popup.visible) ? "#2a72c7" : "#8a8a8a"

            Text {
                objectName: "displayText"
                anchors.left: parent.left
                anchors.leftMargin: 10
                anchors.right: arrow.left
                anchors.verticalCenter: parent.verticalCenter
                elide: Text.ElideRight
                font.pixelSize: 14
                color: root.isEmpty ? "#8a8a8a" : "black"
                text: root.isEmpty ? root.emptyText : root.text
            }

            Text {
                id: arrow
                anchors.right: parent.right
                anchors.rightMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                text: popup.visible ? "\u25B4" : "\u25BE"
                font.pixelSize: 14
                color: "#2a72c7"
            }

            MouseArea {
                id: fieldMouse
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                // A click focuses the box like any control, so that a screen
                // can follow which box the user went to, even an empty one.
                onClicked: { root.forceActiveFocus(); root.togglePopup() }
            }

            Popup {
                id: popup
                y: field.height
                width: field.width
                height: root.popupHeight
                padding: 1
                // A press on the box itself toggles through the box's handler.
                closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
                onClosed: if (root.removeUncheckedOnPopupHide && root.model) root.model.removeUncheckedNodes()

                enter: Transition {
                    NumberAnimation { property: "height"; from: 0; to: root.popupHeight; duration: root.animationDuration }
                }
                exit: Transition {
                    NumberAnimation { property: "height"; from: root.popupHeight; to: 0; duration: root.animationDuration }
                }

                background: Rectangle {
                    color: "white"
                    border.color: "#2a72c7"
                    radius: 4
                }

                contentItem: ListView {
                    id: list
                    objectName: "checkedList"
                    clip: true
                    model: root.model
                    ScrollBar.vertical: ScrollBar {}

                    // The model is the truth: a toggle is written to it and the
                    // box follows the model again, so a refused write shows.
                    delegate: CustomCheckBoxWithText {
                        objectName: "checkedEntry" + index
                        width: list.width
                        // Long names (file paths) wrap onto further lines.
                        height: Math.max(32, implicitHeight + 8)
                        textMargin: 10
                        text: model.name
                        checked: !!model.check
                        onCheckedChanged: {
                            if (checked === !!model.check)
                                return
                            model.check = checked
                            checked = Qt.binding(function() { return !!model.check })
                        }
                    }
                }
            }
        }
    }
}
