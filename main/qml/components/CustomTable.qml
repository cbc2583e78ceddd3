import QtQuick 2.15
import QtQuick.Controls 2.15

// Table over a list model whose roles are its columns (CustomTableViewColumn
// children). A column with the role "checkBox" shows check boxes: a click on
// one emits checkedBox(checked, row) and the box then follows the model
// again, so the owner decides by writing the model. A click on a row, or the
// keys in the table (the wizard's one table component), make it the current
// row and emit clicked(row).
Item {
    id: table

    property alias model: rows.model
    default property list<QtObject> columns
    property int currentRow: -1
    property int rowHeight: 36
    property int headerHeight: 36
    readonly property alias rowCount: rows.count
    readonly property var columnWidths: layoutColumns(rows.width)
    readonly property int contentWidth: columnWidths.reduce(function(sum, w) { return sum + w }, 0)

    signal checkedBox(bool checked, int row)
    signal clicked(int row)

    implicitWidth: 600
    implicitHeight: 300
    opacity: enabled ? 1.0 : 0.5

    // Each visible column at least at its minimum; the last visible one
    // stretched over whatever width is left.
    function layoutColumns(available) {
        const widths = []
        let total = 0
        let last = -1
        for (let i = 0; i < columns.length; ++i) {
            const column = columns[i]
            const w = column.visible ? Math.max(column.width, column.minimumWidth) : 0
            widths.push(w)
            total += w
            if (column.visible)
                last = i
        }
        if (last >= 0 && total < available)
            widths[last] += available - total
        return widths
    }

    Rectangle {
        anchors.fill: parent
        color: "white"
        border.color: "#c8c8c8"
    }

    function choose(row) {
        table.currentRow = row
        table.clicked(row)
    }

    SelectableListView {
        id: rows
        objectName: "tableRows"
        selectedRow: table.currentRow
        onRowChosen: function(row) { table.choose(row) }
        anchors.fill: parent
        anchors.margins: 1
        clip: true
        contentWidth: table.contentWidth
        flickableDirection: Flickable.AutoFlickIfNeeded
        boundsBehavior: Flickable.StopAtBounds
        headerPositioning: ListView.OverlayHeader
        ScrollBar.vertical: ScrollBar {}
        ScrollBar.horizontal: SidewaysScrollBar {}

        header: Row {
            z: 2
            Repeater {
                model: table.columns
                delegate: Rectangle {
                    width: table.columnWidths[index] || 0
                    height: table.headerHeight
                    visible: modelData.visible
                    color: "#eef3fa"
                    border.color: "#d8d8d8"

                    Text {
                        anchors.fill: parent
                        anchors.leftMargin: 10
                        anchors.rightMargin: 10
                        verticalAlignment: Text.AlignVCenter
                        horizontalAlignment: modelData.role === "checkBox" ? Text.AlignHCenter : modelData.horizontalAlignment
                        elide: Text.ElideRight
                        font.pixelSize: 14
                        font.bold: true
                        text: modelData.title
                    }
                }
            }
        }

        delegate: Rectangle {
            id: rowItem

            readonly property int row: index
            readonly property var rowData: model

            objectName: "tableRow" + index
            width: Math.max(rows.width, table.contentWidth)
            height: table.rowHeight
            color: index === table.currentRow ? "#dbe8f7" : (index % 2 ? "#f6f8fb" : "white")

            MouseArea {
                anchors.fill: parent
                onClicked: table.choose(rowItem.row)
            }

            Row {
                Repeater {
                    model: table.columns
                    delegate: Item {
                        readonly property bool isCheckColumn: modelData.role === "checkBox"

                        width: table.columnWidths[index] || 0
                        height: rowItem.height
                        visible: modelData.visible

                        Text {
                            visible: !parent.isCheckColumn
                            anchors.fill: parent
                            anchors.leftMargin: 10
                            anchors.rightMargin: 10
                            verticalAlignment: Text.AlignVCenter
                            horizontalAlignment: modelData.horizontalAlignment
                            elide: Text.ElideRight
                            font.pixelSize: 14
                            text: parent.isCheckColumn ? "" : String(rowItem.rowData[modelData.role] === undefined ? "" : rowItem.rowData[modelData.role])
                        }

                        CustomCheckBox {
                            objectName: parent.isCheckColumn ? "rowCheckBox" + rowItem.row : ""
                            visible: parent.isCheckColumn
                            anchors.centerIn: parent
                            checked: parent.isCheckColumn && !!rowItem.rowData.checkBox
                            onToggled: {
                                table.checkedBox(checked, rowItem.row)
                                checked = Qt.binding(function() { return !!rowItem.rowData.checkBox })
                            }
                        }
                    }
                }
            }
        }
    }

    FocusFrame {
        target: rows
        visible: rows.holdsKeys
    }
}
