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

    Keys.onSpacePressed: iconButton.press()
    Keys.onReturnPressed: iconButton.press()
    Keys.onEnterPressed: iconButton.press()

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
