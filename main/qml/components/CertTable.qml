import QtQuick 2.15
import QtQuick.Controls 2.15

// A table of token certificates with the columns subject, issuer, validity
// and container id, over a model with the roles "sub", "pub", "date" and
// "id". Rows are named rowPrefix + "Row" + index, their cells rowPrefix +
// "Subject"/"Issuer"/"Date"/"Id" + index.
Rectangle {
    id: table

    property alias model: list.model
    property alias count: list.count
    property int selectedRow: -1
    property string rowPrefix: "cert"

    signal rowClicked(int row)
    signal rowDoubleClicked(int row)

    border.color: "#c8c8c8"

    // Column: title, name of its cells.
    readonly property var columns: [
        { title: qsTr("Субъект") + Translator.emptyString, name: "Subject" },
        { title: qsTr("Издатель") + Translator.emptyString, name: "Issuer" },
        { title: qsTr("Срок действия") + Translator.emptyString, name: "Date" },
        { title: qsTr("ID контейнера") + Translator.emptyString, name: "Id" }
    ]

    function columnWidth(index) {
        const share = [0.25, 0.25, 0.3, 0.2]
        return Math.floor(list.width * share[index])
    }

    ListView {
        id: list
        anchors.fill: parent
        anchors.margins: 1
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        headerPositioning: ListView.OverlayHeader
        ScrollBar.vertical: ScrollBar {}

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
                        elide: Text.ElideRight
                        font.pixelSize: 14
                        font.bold: true
                        text: table.columns[index].title
                    }
                }
            }
        }

        delegate: Rectangle {
            id: rowItem
            readonly property int row: index
            readonly property var values: [model.sub, model.pub, model.date, model.id]
            objectName: table.rowPrefix + "Row" + index
            width: list.width
            height: 40
            color: index === table.selectedRow ? "#dbe8f7" : (index % 2 ? "#f6f8fb" : "white")

            MouseArea {
                anchors.fill: parent
                onClicked: table.rowClicked(rowItem.row)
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
                        elide: Text.ElideRight
                        font.pixelSize: 14
                        text: rowItem.values[index]
                    }
                }
            }
        }
    }
}
