import QtQuick 2.15
import QtQuick.Controls 2.15

// A table of token certificates with the columns subject, issuer, validity
// and container id, over a model with the roles "sub", "pub", "date" and
// "id". Rows are named rowPrefix + "Row" + index, their cells rowPrefix +
// "Subject"/"Issuer"/"Date"/"Id" + index. Tab gives it the keys and the
// arrow keys choose the row, as a click does: the owner keeps the chosen row
// (selectedRow) and chooses on rowChosen.
FocusScope {
    id: table

    property alias model: list.model
    property alias count: list.count
    property int selectedRow: -1
    property string rowPrefix: "cert"

    signal rowChosen(int row)
    signal rowDoubleClicked(int row)

    // Column: title, name of its cells.
    readonly property var columns: [
        { title: qsTr("Субъект") + Translator.emptyString, name: "Subject" },
        { title: qsTr("Издатель") + Translator.emptyString, name: "Issuer" },
        { title: qsTr("Срок действия") + Translator.emptyString, name: "Date" },
        { title: qsTr("ID контейнера") + Translator.emptyString, name: "Id" }
    ]

    // The widest text each column has shown: a column is never narrower,
    // so no name, date or id is cut and a narrow window scrolls instead.
    property var columnNeeds: [0, 0, 0, 0]
    readonly property int tableWidth: columnWidth(0) + columnWidth(1) + columnWidth(2) + columnWidth(3)

    function needWidth(index, width) {
        if (width <= columnNeeds[index])
            return
        const needs = columnNeeds.slice()
        needs[index] = Math.ceil(width)
        columnNeeds = needs
    }

    function columnWidth(index) {
        const share = [0.25, 0.25, 0.3, 0.2]
        return Math.max(Math.floor(list.width * share[index]), columnNeeds[index])
    }

    Rectangle {
        anchors.fill: parent
        border.color: "#c8c8c8"
    }

    SelectableListView {
        id: list
        anchors.fill: parent
        anchors.margins: 1
        selectedRow: table.selectedRow
        onRowChosen: function(row) { table.rowChosen(row) }
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        headerPositioning: ListView.OverlayHeader
        flickableDirection: Flickable.AutoFlickIfNeeded
        contentWidth: table.tableWidth
        ScrollBar.vertical: ScrollBar {}
        ScrollBar.horizontal: SidewaysScrollBar {}

        header: Row {
            z: 2
            Repeater {
                model: table.columns.length
                Rectangle {
                    width: table.columnWidth(index)
                    height: 36
                    color: "#eef3fa"
                    border.color: "#d8d8d8"
                    Text {
                        anchors.fill: parent
                        anchors.leftMargin: 10
                        verticalAlignment: Text.AlignVCenter
                        font.pixelSize: 14
                        font.bold: true
                        text: table.columns[index].title
                        onImplicitWidthChanged: table.needWidth(index, implicitWidth + 20)
                        Component.onCompleted: table.needWidth(index, implicitWidth + 20)
                    }
                }
            }
        }

        delegate: Rectangle {
            id: rowItem
            readonly property int row: index
            readonly property var values: [model.sub, model.pub, model.date, model.id]
            objectName: table.rowPrefix + "Row" + index
            width: Math.max(list.width, table.tableWidth)
            height: 40
            color: index === table.selectedRow ? "#dbe8f7" : (index % 2 ? "#f6f8fb" : "white")

            MouseArea {
                anchors.fill: parent
                onClicked: table.rowChosen(rowItem.row)
                onDoubleClicked: table.rowDoubleClicked(rowItem.row)
            }

            Row {
                Repeater {
                    model: table.columns.length
                    Text {
                        objectName: table.rowPrefix + table.columns[index].name + rowItem.row
                        width: table.columnWidth(index)
                        height: rowItem.height
                        leftPadding: 10
                        verticalAlignment: Text.AlignVCenter
                        font.pixelSize: 14
                        text: rowItem.values[index]
                        onImplicitWidthChanged: table.needWidth(index, implicitWidth + 10)
                        Component.onCompleted: table.needWidth(index, implicitWidth + 10)
                    }
                }
            }
        }
    }

    FocusFrame {
        target: table
        visible: list.holdsKeys
    }
}
