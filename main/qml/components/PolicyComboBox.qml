import QtQuick 2.15
import QtQuick.Controls 2.15

// The policy box of a table row over a policy name model: the wheel does not
// change it, and neededWidth is the width it takes to show its widest name
// whole, for the row's column to follow (a box shows only the chosen name,
// and the name changes with the choice and the language).
ComboBox {
    id: box

    // The widest name it has shown; it only grows, as the columns do.
    property real widestName: 0
    readonly property real neededWidth: Math.ceil(widestName + leftPadding + rightPadding
                                                  + contentItem.leftPadding + contentItem.rightPadding) + 2

    function measured(width) {
        if (width > widestName)
            widestName = width
    }

    font.pixelSize: 13
    textRole: "display"
    wheelEnabled: false
    // Tab gives it the keyboard focus, and the arrow keys then change the
    // policy; a click only opens the list, as on the other controls.
    focusPolicy: Qt.TabFocus

    FocusFrame {}

    // Every name measured in the box's font; the measures stay hidden.
    Item {
        visible: false
        Repeater {
            model: box.model
            Text {
                font: box.font
                text: model.display
                onImplicitWidthChanged: box.measured(implicitWidth)
                Component.onCompleted: box.measured(implicitWidth)
            }
        }
    }
}
