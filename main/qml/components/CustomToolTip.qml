import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15

// Tool tip shown 250 ms after the pointer enters its parent; `action` runs on
// click. On a button the button takes the click itself and the action runs
// on the button's click, so its keys (Enter, Space) press it as well.
// A tip lies in the window's overlay, above every item: it is put away while
// a modal window of the wizard covers its parent (the pointer may well stay
// where it was when its click opened that window).
MouseArea {
    id: area

    property string toolTip: ""
    property int tipPosition: 0
    property var action: null
    readonly property bool covered: area.Window.window !== null
                                    && typeof area.Window.window.coversItem === "function"
                                    && area.Window.window.coversItem(area)

    readonly property bool onButton: typeof area.parent.press === "function" && area.parent.click !== undefined

    function run() {
        if (area.action)
            area.action()
    }

    anchors.fill: parent
    hoverEnabled: true
    acceptedButtons: onButton ? Qt.NoButton : Qt.LeftButton
    cursorShape: Qt.PointingHandCursor
    onClicked: area.run()

    Connections {
        target: area.onButton ? area.parent : null
        function onClick() { area.run() }
    }

    ToolTip {
        visible: area.containsMouse && area.toolTip !== "" && !area.covered
        delay: 250
        text: area.toolTip
        y: area.tipPosition === 1 ? -height - 4 : area.height + 4
    }
}
