import QtQuick 2.15
import QtQuick.Controls 2.15
import "../components"
import "../js/windows.js" as W

// The local accounts with the certificate bound to each and their logon
// policy: a certificate is bound in the binding window or unbound here, a
// bound account's policy is changed in its row, and next puts PKI logon in
// force.
ScreenFrame {
    id: screen

    property int selectedRow: -1

    signal next()
    signal back()

    title: qsTr("Привязка сертификата") + Translator.emptyString
    onBackClicked: screen.back()
    onNextClicked: screen.next()

    function refresh() {
        BindCertTableController.updateModel()
        if (BindCertTableModel.rowCount() > 0)
            selectedRow = 0
    }

    function showError(msg) {
        if (!screen.visible)
            return
        W.showModalError(msg, rightArea)
        refresh()
    }

    function bind() {
        if (selectedRow < 0) {
            W.showModalError(qsTr("Пользователь не выбран") + Translator.emptyString, rightArea)
            refresh()
            return
        }
        bindCertWindow.userRow = selectedRow
        certInfoWindow.isToken = false
        W.showModal(bindCertWindow, rightArea)
    }

    function unbind() {
        W.showConfirmation(qsTr("Вы действительно хотите отвязать сертификат от пользователя?") + Translator.emptyString, rightArea,
                           function() {
                               W.showPreloader()
                               const removed = BindCertTableController.removeAllCerts(BindCertTableController.getCurrentUser(selectedRow))
                               W.hidePreloader()
                               if (removed) {
                                   BindCertTableController.updateModel()
                               } else if (!W.isErrorActive()) {
                                   bindCertWindow.userRow = selectedRow
                                   W.showModalError(qsTr("Не удалось отвязать сертификат") + Translator.emptyString, bindCertWindow)
                               }
                           }, null, true)
    }

    function bindOrUnbind(row) {
        bindCertWindow.updatePolicy(0)
        selectedRow = row
        if (BindCertTableController.getBinding(row))
            unbind()
        else
            bind()
    }

    function choosePolicy(row, policy) {
        if (!BindCertTableController.getBinding(row)) {
            selectedRow = row
            bindCertWindow.updatePolicy(policy)
            bind()
            return
        }
        W.showPreloader()
        const done = BindCertTableController.setAuthPolicy(row, policy)
        selectedRow = row
        W.hidePreloader()
        if (!done && !W.isErrorActive())
            W.showModalError(qsTr("Непредвиденная ошибка в процессе установки политик входа") + Translator.emptyString, rightArea)
        refresh()
    }

    function showInfo(row) {
        if (BindCertTableController.setCertificateInfo(BindCertTableController.getCurrentUser(row))) {
            selectedRow = row
            certInfoWindow.isToken = false
            W.showModal(certInfoWindow, rightArea)
            return
        }
        W.showModalError(qsTr("Не удалось определить пользователя!") + Translator.emptyString, rightArea)
    }

    Component.onCompleted: {
        BindCertTableController.error.connect(showError)
        bindCertWindow.userRow = selectedRow
        bindCertWindow.updateCertUserTable.connect(refresh)
        BindCertTableModel.updateTranlation()
        PolicyModel.updateTranslation()
        refresh()
    }
    Component.onDestruction: {
        BindCertTableController.error.disconnect(showError)
        bindCertWindow.updateCertUserTable.disconnect(refresh)
    }

    Connections {
        target: Translator
        function onLanguageChanged() {
            BindCertTableModel.updateTranlation()
            PolicyModel.updateTranslation()
        }
    }

    Text {
        id: description
        objectName: "bindDescription"
        anchors.top: parent.top
        anchors.topMargin: 8
        anchors.left: parent.left
        anchors.right: parent.right
        wrapMode: Text.WordWrap
        font.pixelSize: 14
        opacity: 0.62
        text: qsTr("Привяжите сертификаты к учетным записям и назначьте каждой политику входа в систему.") + Translator.emptyString
    }

    readonly property var columns: [
        { title: qsTr("Учетная запись") + Translator.emptyString },
        { title: qsTr("Привязка сертификата") + Translator.emptyString },
        { title: qsTr("Политики входа") + Translator.emptyString },
        { title: qsTr("Срок действия сертификата") + Translator.emptyString }
    ]

    // The widest content each column has shown: a column is never narrower,
    // so no name, state, policy or date is cut and a narrow window scrolls
    // instead.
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
        const share = [0.18, 0.31, 0.26, 0.25]
        return Math.max(Math.floor(userTable.width * share[index]), columnNeeds[index])
    }

    Rectangle {
        anchors.top: description.bottom
        anchors.topMargin: 12
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        border.color: "#c8c8c8"

        SelectableListView {
            id: userTable
            objectName: "bindUserTable"
            anchors.fill: parent
            anchors.margins: 1
            clip: true
            model: BindCertTableModel
            selectedRow: screen.selectedRow
            onRowChosen: function(row) { screen.selectedRow = row }
            boundsBehavior: Flickable.StopAtBounds
            headerPositioning: ListView.OverlayHeader
            flickableDirection: Flickable.AutoFlickIfNeeded
            contentWidth: screen.tableWidth
            ScrollBar.vertical: ScrollBar {}
            ScrollBar.horizontal: SidewaysScrollBar {}
            onCountChanged: if (count > 0) screen.selectedRow = 0

            header: Row {
                z: 2
                Repeater {
                    model: screen.columns.length
                    Rectangle {
                        width: screen.columnWidth(index)
                        height: 36
                        color: "#eef3fa"
                        border.color: "#d8d8d8"
                        Text {
                            anchors.fill: parent
                            anchors.leftMargin: 10
                            verticalAlignment: Text.AlignVCenter
                            font.pixelSize: 14
                            font.bold: true
                            text: screen.columns[index].title
                            onImplicitWidthChanged: screen.needWidth(index, implicitWidth + 20)
                            Component.onCompleted: screen.needWidth(index, implicitWidth + 20)
                        }
                    }
                }
            }

            delegate: Rectangle {
                id: rowItem
                readonly property int row: index
                readonly property bool bound: model.bnd
                readonly property int policy: model.ep
                objectName: "bindRow" + index
                width: Math.max(userTable.width, screen.tableWidth)
                height: 44
                color: index === screen.selectedRow ? "#dbe8f7" : (index % 2 ? "#f6f8fb" : "white")

                MouseArea {
                    anchors.fill: parent
                    onClicked: screen.selectedRow = rowItem.row
                }

                Row {
                    Text {
                        objectName: "bindUser" + rowItem.row
                        width: screen.columnWidth(0)
                        height: rowItem.height
                        leftPadding: 10
                        verticalAlignment: Text.AlignVCenter
                        font.pixelSize: 14
                        text: model.usr
                        onImplicitWidthChanged: screen.needWidth(0, implicitWidth + 10)
                        Component.onCompleted: screen.needWidth(0, implicitWidth + 10)
                    }
                    Item {
                        width: screen.columnWidth(1)
                        height: rowItem.height
                        Text {
                            objectName: "bindState" + rowItem.row
                            anchors.left: parent.left
                            anchors.leftMargin: 10
                            anchors.verticalCenter: parent.verticalCenter
                            font.pixelSize: 14
                            text: model.bndText
                            // Beside it, the button and the margins around both.
                            onImplicitWidthChanged: screen.needWidth(1, implicitWidth + 126)
                            Component.onCompleted: screen.needWidth(1, implicitWidth + 126)
                        }
                        CustomButton {
                            objectName: "bindButton" + rowItem.row
                            anchors.right: parent.right
                            anchors.rightMargin: 6
                            anchors.verticalCenter: parent.verticalCenter
                            implicitWidth: 100
                            implicitHeight: 32
                            text: (rowItem.bound ? qsTr("Отвязать") : qsTr("Привязать")) + Translator.emptyString
                            onClick: screen.bindOrUnbind(rowItem.row)
                        }
                    }
                    Item {
                        width: screen.columnWidth(2)
                        height: rowItem.height

                        PolicyComboBox {
                            objectName: "bindPolicy" + rowItem.row
                            anchors.fill: parent
                            anchors.margins: 4
                            model: PolicyModel
                            onNeededWidthChanged: screen.needWidth(2, neededWidth + 8)
                            Component.onCompleted: screen.needWidth(2, neededWidth + 8)
                            currentIndex: rowItem.policy
                            onPressedChanged: if (pressed) screen.selectedRow = rowItem.row
                            onActivated: function(chosen) { screen.choosePolicy(rowItem.row, chosen) }
                        }
                    }
                    Item {
                        width: screen.columnWidth(3)
                        height: rowItem.height
                        visible: rowItem.bound
                        CustomButton {
                            objectName: "bindInfo" + rowItem.row
                            anchors.left: parent.left
                            anchors.leftMargin: 6
                            anchors.verticalCenter: parent.verticalCenter
                            implicitWidth: 32
                            implicitHeight: 32
                            text: "i"
                            onClick: screen.showInfo(rowItem.row)
                        }
                        Text {
                            objectName: "bindDate" + rowItem.row
                            anchors.left: parent.left
                            anchors.leftMargin: 46
                            anchors.verticalCenter: parent.verticalCenter
                            font.pixelSize: 14
                            text: model.date
                            // After the information button.
                            onImplicitWidthChanged: screen.needWidth(3, implicitWidth + 56)
                            Component.onCompleted: screen.needWidth(3, implicitWidth + 56)
                        }
                    }
                }
            }
        }

        // Around the table while it holds the keys itself (on its chosen
        // row), not while a control of a row has them.
        FocusFrame {
            target: userTable
            visible: userTable.holdsKeys
        }
    }
}
