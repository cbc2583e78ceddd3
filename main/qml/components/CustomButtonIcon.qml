import QtQuick 2.15

// Icon button with a tool tip; `actionIcon` is called on click, and on
// Space or Enter while Tab has given it the keyboard focus.
Item {
    id: iconButton

    property string wayIcon: ""
    property string toolTipIcon: ""
    property int tipPositionIcon: 0
    property var actionIcon: null

    function press() {
        if (iconButton.actionIcon)
            iconButton.actionIcon()
    }

    implicitWidth: 36
    implicitHeight: 36
    activeFocusOnTab: true

    // Taken once acted on, as a push button's keys (CustomButton).
    Keys.onSpacePressed: { iconButton.press(); event.accepted = true }
    Keys.onReturnPressed: { iconButton.press(); event.accepted = true }
    Keys.onEnterPressed: { iconButton.press(); event.accepted = true }

    Image {
        anchors.fill: parent
        anchors.margins: 4
        source: iconButton.wayIcon
        sourceSize.width: width
        sourceSize.height: height
        fillMode: Image.PreserveAspectFit
    }

    CustomToolTip {
        toolTip: iconButton.toolTipIcon
        tipPosition: iconButton.tipPositionIcon
        action: iconButton.actionIcon
    }

    FocusFrame {
        cornerRadius: 4
    }
}
