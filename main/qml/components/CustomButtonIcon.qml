import QtQuick 2.15

// Icon button with a tool tip; `actionIcon` is called on click.
Item {
    id: iconButton

    property string wayIcon: ""
    property string toolTipIcon: ""
    property int tipPositionIcon: 0
    property var actionIcon: null

    implicitWidth: 36
    implicitHeight: 36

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
}
