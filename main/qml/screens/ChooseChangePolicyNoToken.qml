import QtQuick 2.15
import QtQuick.Controls 2.15
import "../components"
import "../js/windows.js" as W

// The local accounts when policies are changed and no token is connected:
// each account's certificate binding (local PKI logon only), its logon
// policy, changed in its row, and its certificate's validity; a certificate
// is unbound here and an account's password changed, which ends its token
// policy.
ScreenFrame {
    id: screen

    property int selectedRow: -1
    property int authType: -1
    readonly property bool isPki: authType === ConfigurationController.localPki()

    signal next()
    signal back()

    title: qsTr("Управление политиками входа учетных записей без электронного ключа") + Translator.emptyString
    onBackClicked: screen.back()
    onNextClicked: screen.next()

    // The chosen account stays chosen while it is listed: an action on it
    // (its policy, its password) leaves the keys and the next action on it.
    function refresh() {
        const chosenUser = NoTokenTableController.getCurrentUser(selectedRow)
        NoTokenTableController.updateModel()
        selectedRow = rowOfUser(chosenUser)
    }

    // The account's row; the first row when it is not listed, -1 in an empty table.
    function rowOfUser(user) {
        const rows = NoTokenTableModel.rowCount()
        for (let row = 0; user !== "" && row < rows; ++row) {
            if (NoTokenTableController.getCurrentUser(row) === user)
                return row
        }
        return rows > 0 ? 0 : -1
    }

    function showError(msg) {
        if (screen.visible)
            W.showModalErrorWithCallback(msg, rightArea, function() { screen.back() })
    }
    function showBusy() { W.showPreloader() }
    function hideBusy() { W.hidePreloader() }

    function unbind(row) {
        selectedRow = row
        W.showConfirmation(qsTr("Вы действительно хотите отвязать сертификат от пользователя?") + Translator.emptyString, rightArea,
                           function() {
                               W.showPreloader()
                               const removed = NoTokenTableController.removeAllCerts(row)
                               W.hidePreloader()
                               if (removed)
                                   refresh()
                               else if (!W.isErrorActive())
                                   W.showModalError(qsTr("Не удалось отвязать сертификат") + Translator.emptyString, rightArea)
                           }, null, true)
    }

    function choosePolicy(row, policy) {
        W.showPreloader()
        const done = NoTokenTableController.setAuthPolicy(row, policy)
        selectedRow = row
        W.hidePreloader()
        if (!done && !W.isErrorActive())
            W.showModalError(qsTr("Непредвиденная ошибка в процессе установки политик входа") + Translator.emptyString, rightArea)
        refresh()
    }

    function showInfo(row) {
        selectedRow = row
        certInfoWindow.isToken = false
        certInfoWindow.rowInNoTokenTable = row
        W.showModal(certInfoWindow, rightArea)
    }

    function changePassword() {
        if (selectedRow < 0) {
            W.showModalError("Не выбрана учетная запись пользователя", rightArea)
            return
        }
        const user = NoTokenTableController.getCurrentUser(selectedRow)
        changePasswordWindow.singleUser = user
        changePasswordWindow.isNotToken = true
        // "Да" takes the account's token logon away: Enter answers "Нет".
        W.showConfirmation((qsTr("Вы изменяете способ входа пользователя %1 в систему.") + Translator.emptyString).arg(user) + "<br>"
                           + qsTr("Пользователь не сможет использовать электронный ключ для входа.") + Translator.emptyString + "<br>"
                           + qsTr("Задайте новый пароль пользователя. Продолжить?") + Translator.emptyString, rightArea,
                           function() { W.showModalWithCallbacks(changePasswordWindow, rightArea, function() { passwordChanged(user) }, refresh) },
                           refresh, true)
    }

    function passwordChanged(user) {
        refresh()
        W.showModalNotification((qsTr("Пароль пользователя %1 изменен.") + Translator.emptyString).arg(user), rightArea)
    }

    Component.onCompleted: {
        NoTokenTableController.error.connect(showError)
        NoTokenTableModel.startUpdateProcess.connect(showBusy)
        NoTokenTableModel.finishUpdateProcess.connect(hideBusy)
        authType = ConfigurationController.getCurrentAuthenticationType()
        // The names follow the translator only when asked: a language
        // switched on an earlier screen would otherwise show here.
        PolicyNoTokenModel.updateTranslation()
        refresh()
    }
    Component.onDestruction: {
        NoTokenTableController.error.disconnect(showError)
        NoTokenTableModel.startUpdateProcess.disconnect(showBusy)
        NoTokenTableModel.finishUpdateProcess.disconnect(hideBusy)
    }
    onVisibleChanged: {
        if (visible)
            PolicyNoTokenModel.updateTranslation()
        refresh()
    }

    Connections {
        target: Translator
        function onLanguageChanged() { PolicyNoTokenModel.updateTranslation() }
    }

    Text {
        id: kind
        objectName: "noTokenAuthKind"
        anchors.top: parent.top
        anchors.topMargin: 8
        anchors.left: parent.left
        anchors.right: actions.left
        wrapMode: Text.WordWrap
        font.pixelSize: 14
        opacity: 0.62
        text: isPki ? qsTr("Настроенная политика входа: локальная с использованием PKI") + Translator.emptyString
                    : qsTr("Настроенная политика входа: локальная без использования PKI") + Translator.emptyString
    }

    Row {
        id: actions
        anchors.top: parent.top
        anchors.right: parent.right
        spacing: 6

        CustomButton {
            objectName: "noTokenChangePassword"
            implicitWidth: 40
            text: "✎"
            CustomToolTip { toolTip: qsTr("Изменить пароль у выбранного пользователя") + Translator.emptyString; action: screen.changePassword }
        }
        CustomButton {
            objectName: "tokenEjectButton"
            implicitWidth: 40
            text: "⏏"
            CustomToolTip {
                toolTip: qsTr("Действия при извлечении электронного ключа Orvane") + Translator.emptyString
                action: function() { W.showModal(tokenEjectActionWindow, rightArea) }
            }
        }
    }

    readonly property var columns: [
        { title: qsTr("Учетная запись") + Translator.emptyString, share: isPki ? 0.18 : 0.45, shown: true },
        { title: qsTr("Привязка сертификата") + Translator.emptyString, share: 0.31, shown: isPki },
        { title: qsTr("Политики входа") + Translator.emptyString, share: isPki ? 0.26 : 0.55, shown: true },
        { title: qsTr("Срок действия сертификата") + Translator.emptyString, share: 0.25, shown: isPki }
    ]

    // The widest content each column has shown: a column is never narrower,
    // so no name, state, policy or date is cut and a narrow window scrolls
    // the table instead.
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
        if (!columns[index].shown)
            return 0
        return Math.max(Math.floor(userTable.width * columns[index].share), columnNeeds[index])
    }

    Rectangle {
        anchors.top: actions.bottom
        anchors.topMargin: 12
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        border.color: "#c8c8c8"

        SelectableListView {
            id: userTable
            objectName: "noTokenTable"
            anchors.fill: parent
            anchors.margins: 1
            clip: true
            model: NoTokenTableModel
            selectedRow: screen.selectedRow
            onRowChosen: function(row) { screen.selectedRow = row }
            boundsBehavior: Flickable.StopAtBounds
            headerPositioning: ListView.OverlayHeader
            flickableDirection: Flickable.AutoFlickIfNeeded
            contentWidth: screen.tableWidth
            ScrollBar.vertical: ScrollBar {}
            ScrollBar.horizontal: SidewaysScrollBar {}

            header: Row {
                z: 2
                Repeater {
                    model: screen.columns.length
                    Rectangle {
                        visible: screen.columns[index].shown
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
                objectName: "noTokenRow" + index
                width: Math.max(userTable.width, screen.tableWidth)
                height: 44
                color: index === screen.selectedRow ? "#dbe8f7" : (index % 2 ? "#f6f8fb" : "white")

                MouseArea {
                    anchors.fill: parent
                    onClicked: screen.selectedRow = rowItem.row
                }

                Row {
                    Text {
                        objectName: "noTokenUser" + rowItem.row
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
                        visible: screen.isPki
                        width: screen.columnWidth(1)
                        height: rowItem.height
                        // The state, then the button beside it, never over it.
                        readonly property real need: 10 + stateText.implicitWidth + 8 + unbindButton.width + 6
                        onNeedChanged: screen.needWidth(1, need)
                        Component.onCompleted: screen.needWidth(1, need)
                        Text {
                            id: stateText
                            objectName: "noTokenState" + rowItem.row
                            anchors.left: parent.left
                            anchors.leftMargin: 10
                            anchors.verticalCenter: parent.verticalCenter
                            font.pixelSize: 14
                            text: (rowItem.bound ? qsTr("Привязан") : qsTr("Не привязан")) + Translator.emptyString
                        }
                        CustomButton {
                            id: unbindButton
                            objectName: "noTokenUnbind" + rowItem.row
                            anchors.right: parent.right
                            anchors.rightMargin: 6
                            anchors.verticalCenter: parent.verticalCenter
                            implicitWidth: 100
                            implicitHeight: 32
                            active: rowItem.bound
                            text: (rowItem.bound ? qsTr("Отвязать") : qsTr("Привязать")) + Translator.emptyString
                            onClick: screen.unbind(rowItem.row)
                        }
                    }
                    Item {
                        width: screen.columnWidth(2)
                        height: rowItem.height
                        PolicyComboBox {
                            objectName: "noTokenPolicy" + rowItem.row
                            anchors.fill: parent
                            anchors.margins: 4
                            model: PolicyNoTokenModel
                            onNeededWidthChanged: screen.needWidth(2, neededWidth + 8)
                            Component.onCompleted: screen.needWidth(2, neededWidth + 8)
                            currentIndex: rowItem.policy
                            onPressedChanged: if (pressed) screen.selectedRow = rowItem.row
                            onActivated: function(chosen) { screen.choosePolicy(rowItem.row, chosen) }
                        }
                    }
                    Item {
                        visible: screen.isPki && rowItem.bound
                        width: screen.columnWidth(3)
                        height: rowItem.height
                        CustomButton {
                            objectName: "noTokenInfo" + rowItem.row
                            anchors.left: parent.left
                            anchors.leftMargin: 6
                            anchors.verticalCenter: parent.verticalCenter
                            implicitWidth: 32
                            implicitHeight: 32
                            text: "i"
                            onClick: screen.showInfo(rowItem.row)
                        }
                        Text {
                            objectName: "noTokenDate" + rowItem.row
                            anchors.left: parent.left
                            anchors.leftMargin: 46
                            anchors.verticalCenter: parent.verticalCenter
                            font.pixelSize: 14
                            text: model.date
                            onImplicitWidthChanged: screen.needWidth(3, 46 + implicitWidth + 10)
                            Component.onCompleted: screen.needWidth(3, 46 + implicitWidth + 10)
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
