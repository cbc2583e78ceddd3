import QtQuick 2.15
import QtQuick.Controls 2.15
import "../components"
import "../js/windows.js" as W

// A launcher for a remote-desktop session with a password profile kept on
// the token: the profile gives the user and host, the fields the target.
ScreenFrame {
    id: screen

    property int selectedRow: -1
    // The chosen profile (user and host) while the table is refilled: the
    // launcher, edit and removal act on the profile the user chose, not on
    // whatever row a refresh leaves at its place.
    property var chosenProfile: null

    signal next()
    signal back()

    title: qsTr("Настройка удаленного доступа") + Translator.emptyString
    onBackClicked: screen.back()
    onNextClicked: makeLauncher()

    function refresh() {
        ProfileTableController.updateModel()
    }

    function selectRow(row) {
        selectedRow = row
        ProfileTableController.setCurrentProfile(row)
    }

    // A row chosen by the user, by a click or the keys.
    function chooseRow(row) {
        selectRow(row)
        chosenProfile = ProfileTableController.getProfileDetails(row)
    }

    // The chosen profile's row; the first row when it is no longer listed,
    // -1 in an empty table.
    function rowOfChosenProfile() {
        const rows = ProfileTableModel.rowCount()
        for (let row = 0; chosenProfile !== null && row < rows; ++row) {
            const details = ProfileTableController.getProfileDetails(row)
            if (details.userName === chosenProfile.userName && details.host === chosenProfile.host)
                return row
        }
        return rows > 0 ? 0 : -1
    }

    function rowsChanged() {
        selectRow(rowOfChosenProfile())
    }

    function showError(msg) {
        if (!screen.visible)
            return
        W.showModalError(msg, rightArea)
        refresh()
    }

    function makeLauncher() {
        const check = SystemController.checkHostname(fields.address)
        if (check.Error) {
            W.showModalError(check.ErrMsg, rightArea)
            return
        }
        if (check.Warning)
            W.showConfirmation(check.ErrMsg, rightArea, checkProfile, null)
        else
            checkProfile()
    }

    function checkProfile() {
        if (fields.pathError() !== "") {
            W.showModalError(fields.pathError(), rightArea)
            return
        }
        if (ProfileTableModel.rowCount() === 1)
            selectRow(0)
        if (selectedRow < 0) {
            W.showModalError(qsTr("Не выбран профиль") + Translator.emptyString, rightArea)
            return
        }
        const path = fields.launcherPath()
        if (SystemController.isFileExists(path))
            W.showConfirmation(qsTr("Такой ярлык уже существует. Хотите его переписать?") + Translator.emptyString,
                               rightArea, function() { write(path) }, null, true)
        else
            write(path)
    }

    function write(path) {
        const details = ProfileTableController.getProfileDetails(selectedRow)
        if (ConfigurationController.generateRemoteControlShortcut(details.userName, details.host, fields.address,
                                                                  fields.port, path)) {
            W.showModalNotificationWithCallback(successText(path), rightArea, function() { screen.next() })
            return
        }
        if (!W.isErrorActive())
            W.showModalError(qsTr("Ярлык для запуска удаленной сессии не создан") + Translator.emptyString, rightArea)
    }

    function successText(path) {
        let text = qsTr("Ярлык для запуска удаленной сессии создан") + Translator.emptyString + "\n\n" + path
        if (ConfigurationController.isUbuntu())
            text += "\n\n" + qsTr("Нажмите на ярлыке правой кнопкой мыши и выберите 'Разрешить запуск'") + Translator.emptyString
        return text
    }

    // Runs the action once the token's PIN is known.
    function withPin(action) {
        if (tokenAuthWindow.isPinEntered())
            action()
        else
            W.showModalWithCallbacks(tokenAuthWindow, rightArea, action, null)
    }

    function editOrRemove(window) {
        if (selectedRow < 0) {
            W.showModalError(qsTr("Профиль не выбран") + Translator.emptyString, rightArea)
            return
        }
        withPin(function() { W.showModal(window, rightArea) })
    }

    // Called by the main window whenever the screen is shown.
    function updateScreen() {
        refresh()
        fields.reset()
    }

    Connections {
        target: ProfileTableController
        // The list's own failure is not followed by another refresh.
        function onUpdateError(msg) { if (screen.visible) W.showModalError(msg, rightArea) }
        function onFinishUpdateProcess() {
            screen.rowsChanged()
            screen.chosenProfile = screen.selectedRow >= 0 ? ProfileTableController.getProfileDetails(screen.selectedRow) : null
        }
    }
    Connections {
        target: ConfigurationController
        function onError(msg) { screen.showError(msg) }
    }
    Connections {
        target: SystemController
        function onWarning(msg) { screen.showError(msg) }
    }
    Connections {
        target: createNetworkProfileWindow
        function onUpdateProfiles() { screen.refresh() }
    }
    Connections {
        target: editNetworkProfileWindow
        function onUpdateProfiles() { screen.refresh() }
    }
    Connections {
        target: deleteProfileWindow
        function onUpdateProfiles() { screen.refresh() }
    }

    RemoteShortcutFields {
        id: fields
        anchors.top: parent.top
        anchors.left: parent.left
        onAccepted: screen.makeLauncher()
    }

    Text {
        id: tokenLine
        objectName: "remoteTokenLabel"
        anchors.top: fields.bottom
        anchors.topMargin: 12
        font.pixelSize: 14
        text: qsTr("Выбран электронный ключ с меткой ") + Translator.emptyString + TokenController.getCurrentTokenLabel()
    }

    Text {
        objectName: "profilesFoundText"
        anchors.top: actions.top
        anchors.left: parent.left
        anchors.right: actions.left
        wrapMode: Text.WordWrap
        font.pixelSize: 14
        opacity: 0.62
        text: profileTable.count > 0
              ? qsTr("Обнаружены следующие профили:") + Translator.emptyString
              : qsTr("На электронном ключе не обнаружено профилей. \nСоздайте новый профиль") + Translator.emptyString
    }

    Row {
        id: actions
        anchors.top: tokenLine.bottom
        anchors.topMargin: 8
        anchors.right: parent.right
        spacing: 6

        CustomButton {
            objectName: "createProfileButton"
            implicitWidth: 40
            text: "+"
            CustomToolTip {
                toolTip: qsTr("Создать профиль") + Translator.emptyString
                action: function() { screen.withPin(function() { W.showModal(createNetworkProfileWindow, rightArea) }) }
            }
        }
        CustomButton {
            objectName: "editProfileButton"
            implicitWidth: 40
            text: "✎"
            CustomToolTip {
                toolTip: qsTr("Редактирование профиля") + Translator.emptyString
                action: function() { screen.editOrRemove(editNetworkProfileWindow) }
            }
        }
        CustomButton {
            objectName: "removeProfileButton"
            implicitWidth: 40
            text: "−"
            CustomToolTip {
                toolTip: qsTr("Удалить выбранный профиль") + Translator.emptyString
                action: function() { screen.editOrRemove(deleteProfileWindow) }
            }
        }
        CustomButton {
            objectName: "tokenEjectButton"
            implicitWidth: 40
            text: "⏏"
            CustomToolTip {
                toolTip: qsTr("Действия при извлечении электронного ключа Orvane") + Translator.emptyString
                action: function() { W.showModal(tokenEjectActionRemoteWindow, rightArea) }
            }
        }
    }

    readonly property var columns: [qsTr("Пользователь") + Translator.emptyString, qsTr("Компьютер") + Translator.emptyString]

    // The widest text each column has shown: a column is never narrower, so
    // no user or host name is cut and a narrow window scrolls instead.
    property var columnNeeds: [0, 0]
    readonly property int tableWidth: columnWidth(0) + columnWidth(1)

    function needWidth(index, width) {
        if (width <= columnNeeds[index])
            return
        const needs = columnNeeds.slice()
        needs[index] = Math.ceil(width)
        columnNeeds = needs
    }

    function columnWidth(index) {
        return Math.max(Math.floor(profileTable.width / 2), columnNeeds[index])
    }

    Rectangle {
        anchors.top: actions.bottom
        anchors.topMargin: 8
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        border.color: "#c8c8c8"

        SelectableListView {
            id: profileTable
            objectName: "profileTable"
            anchors.fill: parent
            anchors.margins: 1
            clip: true
            model: ProfileTableModel
            boundsBehavior: Flickable.StopAtBounds
            headerPositioning: ListView.OverlayHeader
            flickableDirection: Flickable.AutoFlickIfNeeded
            contentWidth: screen.tableWidth
            selectedRow: screen.selectedRow
            onRowChosen: function(row) { screen.chooseRow(row) }
            ScrollBar.vertical: ScrollBar {}
            ScrollBar.horizontal: SidewaysScrollBar {}
            onCountChanged: screen.rowsChanged()

            header: Row {
                z: 2
                Repeater {
                    model: screen.columns
                    Rectangle {
                        width: screen.columnWidth(index)
                        height: 32
                        color: "#eef3fa"
                        border.color: "#d8d8d8"
                        Text {
                            anchors.fill: parent
                            anchors.leftMargin: 10
                            verticalAlignment: Text.AlignVCenter
                            font.pixelSize: 14
                            font.bold: true
                            text: modelData
                            onImplicitWidthChanged: screen.needWidth(index, implicitWidth + 20)
                            Component.onCompleted: screen.needWidth(index, implicitWidth + 20)
                        }
                    }
                }
            }

            delegate: Rectangle {
                id: rowItem
                readonly property int row: index
                readonly property var cells: [model.usr, model.host]
                objectName: "profileRow" + index
                width: Math.max(profileTable.width, screen.tableWidth)
                height: 36
                color: index === screen.selectedRow ? "#dbe8f7" : (index % 2 ? "#f6f8fb" : "white")

                MouseArea {
                    anchors.fill: parent
                    onClicked: screen.chooseRow(rowItem.row)
                }
                Row {
                    Repeater {
                        model: rowItem.cells
                        Text {
                            width: screen.columnWidth(index)
                            height: rowItem.height
                            leftPadding: 10
                            verticalAlignment: Text.AlignVCenter
                            font.pixelSize: 14
                            text: modelData
                            onImplicitWidthChanged: screen.needWidth(index, implicitWidth + 10)
                            Component.onCompleted: screen.needWidth(index, implicitWidth + 10)
                        }
                    }
                }
            }
        }

        FocusFrame {
            target: profileTable
            visible: profileTable.holdsKeys
        }
    }
}
