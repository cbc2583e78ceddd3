import QtQuick 2.15
import QtQuick.Controls 2.15

// Tool tip shown 250 ms after the pointer enters its parent; `action` runs on click.
MouseArea {
    id: area

    property string toolTip: ""
    property int tipPosition: 0
    property var action: null

    anchors.fill: parent
    hoverEnabled: true
    cursorShape: Qt.PointingHandCursor
    onClicked: if (area.action) area.action()

    ToolTip {
        visible: area.containsMouse && area.toolTip !== ""
        delay: 250
        text: area.toolTip
        y: area.tipPosition === 1 ? -height - 4 : area.height + 4
    }
}
