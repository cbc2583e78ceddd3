import QtQuick 2.15
import QtQuick.Controls 2.15
import "../components"

// The tokens present, kept current by the token watcher while the screen
// exists. Choosing a row makes its token the current one; whenever the list
// changes length the first row is chosen again, since the row that was
// chosen may be gone.
ScreenFrame {
    id: screen

    property bool tokenFound: false
    property int selectedRow: -1
    // Row count after the last refresh; a refresh empties the model and
    // fills it again, so only the count once it has settled means a change.
    property int settledRowCount: -1

    signal next()
    signal back()
    signal resetPin()

    title: qsTr("Выберите электронный ключ Orvane") + Translator.emptyString
    nextActive: tokenFound
    onNextClicked: {
        resetPin()
        screen.next()
    }
    onBackClicked: screen.back()
    // The main window's PIN dialog, when the screen lives in the wizard.
    onResetPin: if (typeof tokenAuthWindow !== "undefined") tokenAuthWindow.resetPin()

    function selectRow(row) {
        selectedRow = row
        TokenTableController.setCurrentIndex(row)
        resetPin()
    }

    function selectFirstRow() {
        if (TokenTableModel.rowCount() > 0)
            selectRow(0)
    }

    function rowCountSettled() {
        const rows = TokenTableModel.rowCount()
        if (rows === settledRowCount)
            return
        settledRowCount = rows
        if (rows > 0)
            selectFirstRow()
        else
            selectedRow = -1
    }

    Component.onCompleted: {
        selectedRow = -1
        TokenTableController.startWatching()
        rowCountSettled()
    }
    Component.onDestruction: TokenTableController.stopWatching()
    onVisibleChanged: if (visible) selectFirstRow()

    Connections {
        target: TokenTableModel
        function onRowsInserted() { Qt.callLater(screen.rowCountSettled) }
        function onRowsRemoved() { Qt.callLater(screen.rowCountSettled) }
    }

    Connections {
        target: TokenTableController
        function onTokenFound() { screen.tokenFound = true }
        function onTokenNotFound() { screen.tokenFound = false }
        function onStartUpdateProcess() { busy.running = true }
        function onFinishUpdateProcess() {
            screen.selectFirstRow()
            busy.running = false
        }
    }

    // Column: title, role, share of the width, least width in pixels.
    readonly property var columns: [
        { title: qsTr("Метка") + Translator.emptyString, role: "lab", share: 0.20, least: 0 },
        { title: qsTr("Приложение") + Translator.emptyString, role: "slo", share: 0.11, least: 90 },
        { title: qsTr("Модель") + Translator.emptyString, role: "mod", share: 0.15, least: 0 },
        { title: qsTr("Серийный номер") + Translator.emptyString, role: "ser", share: 0.19, least: 120 },
        { title: qsTr("Номер модели") + Translator.emptyString, role: "mon", share: 0.19, least: 110 },
        { title: qsTr("Свободная память") + Translator.emptyString, role: "fre", share: 0.16, least: 130 }
    ]

    // The widest text each column has shown, padding included: a column is
    // never narrower, so nothing is cut and a narrow window scrolls instead.
    property var columnNeeds: [0, 0, 0, 0, 0, 0]
    readonly property int tableWidth: {
        let total = 0
        for (let i = 0; i < columns.length; ++i)
            total += columnWidth(i)
        return total
    }

    function needWidth(index, width) {
        if (width <= columnNeeds[index])
            return
        const needs = columnNeeds.slice()
        needs[index] = Math.ceil(width)
        columnNeeds = needs
    }

    function columnWidth(index) {
        const column = columns[index]
        return Math.max(column.least, Math.floor(screen.width * column.share), columnNeeds[index])
    }

    Text {
        objectName: "tokenNotFoundText"
        visible: !screen.tokenFound
        anchors.fill: parent
        anchors.topMargin: 24
        wrapMode: Text.WordWrap
        font.pixelSize: 21
        font.bold: true
        text: qsTr("Не обнаружено поддерживаемых модулей электронных ключей. \nПодключите ключ к USB-разъему или считывателю смарт-карт") + Translator.emptyString
    }

    Text {
        id: prompt
        objectName: "tokenPromptText"
        visible: screen.tokenFound
        anchors.top: parent.top
        anchors.topMargin: 16
        anchors.left: parent.left
        font.pixelSize: 16
        text: qsTr("Выберите электронный ключ для входа в систему:") + Translator.emptyString
    }

    ScrollView {
        id: tableArea
        visible: screen.tokenFound
        anchors.top: prompt.bottom
        anchors.topMargin: 12
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true
        // Drawn at rest while a column is out of sight, as the tables' own bars.
        ScrollBar.horizontal.policy: tokenTable.contentWidth > tokenTable.width ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded

        SelectableListView {
            id: tokenTable
            objectName: "tokenTable"
            model: TokenTableModel
            selectedRow: screen.selectedRow
            onRowChosen: function(row) { screen.selectRow(row) }
            boundsBehavior: Flickable.StopAtBounds
            contentWidth: screen.tableWidth
            flickableDirection: Flickable.AutoFlickIfNeeded

            header: Row {
                Repeater {
                    model: screen.columns.length
                    Rectangle {
                        width: screen.columnWidth(index)
                        height: 32
                        color: "#eef3fa"
                        border.color: "#d0d8e4"
                        Text {
                            anchors.fill: parent
                            anchors.leftMargin: 8
                            verticalAlignment: Text.AlignVCenter
                            font.pixelSize: 13
                            font.bold: true
                            text: screen.columns[index].title
                            onImplicitWidthChanged: screen.needWidth(index, implicitWidth + 16)
                            Component.onCompleted: screen.needWidth(index, implicitWidth + 16)
                        }
                    }
                }
            }

            delegate: Rectangle {
                id: rowItem
                objectName: "tokenRow_" + index
                readonly property var values: [model.lab, model.slo, model.mod, model.ser, model.mon, model.fre]
                width: Math.max(tokenTable.width, screen.tableWidth)
                height: 32
                color: index === screen.selectedRow ? "#cfe0f5" : "white"

                Row {
                    Repeater {
                        model: screen.columns.length
                        Text {
                            width: screen.columnWidth(index)
                            height: 32
                            leftPadding: 8
                            verticalAlignment: Text.AlignVCenter
                            font.pixelSize: 13
                            text: rowItem.values[index]
                            onImplicitWidthChanged: screen.needWidth(index, implicitWidth + 8)
                            Component.onCompleted: screen.needWidth(index, implicitWidth + 8)
                        }
                    }
                }

                MouseArea {
                    anchors.fill: parent
                    onClicked: screen.selectRow(index)
                }
            }
        }
    }

    FocusFrame {
        anchors.fill: tableArea
        target: tokenTable
    }

    BusyIndicator {
        id: busy
        objectName: "tokenBusyIndicator"
        anchors.centerIn: parent
        running: false
    }
}
