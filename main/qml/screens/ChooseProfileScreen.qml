import QtQuick 2.15
import QtQuick.Controls 2.15
import "../components"
import "../js/windows.js" as W

// The logon profiles of the chosen token with each user's logon policy:
// profiles are created, edited and removed in their windows, a policy is
// changed in its row, and "next" puts no-PKI logon in force.
ScreenFrame {
    id: screen

    property int selectedRow: -1
    readonly property bool isNetwork: ConfigurationController.isNetworkAuth()

    signal next()
    signal back()
    signal updateProfiles()
    // The chosen token was pulled out: its profiles are out of reach.
    signal tokenRemoved()

    title: qsTr("Выбран электронный ключ с меткой ") + Translator.emptyString + TokenController.getCurrentTokenLabel()
    onBackClicked: screen.back()
    onNextClicked: enableLogon()
    onUpdateProfiles: refresh()

    function refresh() {
        ProfileTableController.updateModel()
    }

    function selectRow(row) {
        selectedRow = row
        ProfileTableController.setCurrentProfile(row)
    }

    function rowsChanged() {
        selectRow(ProfileTableModel.rowCount() > 0 ? 0 : -1)
    }

    function showError(msg) {
        if (screen.visible)
            W.showModalErrorWithCallback(msg, rightArea, function() { screen.back() })
    }

    function enableLogon() {
        if (ProfileTableModel.rowCount() === 0) {
            W.showModalError(qsTr("На выбранном электронном ключе Orvane профили для аутентификации отсутствуют") + Translator.emptyString, rightArea)
            return
        }
        W.showPreloader()
        const enabled = isNetwork ? ConfigurationController.enableNetworkNoPkiAuth()
                                  : ConfigurationController.enableLocalNoPkiAuth()
        W.hidePreloader()
        if (enabled) {
            screen.next()
            return
        }
        if (!W.isErrorActive())
            W.showModalError(qsTr("Непредвиденная ошибка в процессе включения аутентификации") + Translator.emptyString, rightArea)
        refresh()
    }

    // Runs the action once the token's PIN is known.
    function withPin(action) {
        if (tokenAuthWindow.isPinEntered())
            action()
        else
            W.showModalWithCallbacks(tokenAuthWindow, rightArea, action, null)
    }

    function createProfile() {
        withPin(function() { W.showModal(isNetwork ? createNetworkProfileWindow : createProfileWindow, rightArea) })
    }

    function editProfile() {
        if (ProfileTableController.getCurrentProfile() === -1) {
            W.showModalError(qsTr("Профиль не выбран") + Translator.emptyString, rightArea)
            return
        }
        withPin(function() {
            if (screen.selectedRow >= 0) {
                W.showModal(isNetwork ? editNetworkProfileWindow : editProfileWindow, rightArea)
                return
            }
            if (!W.isErrorActive())
                W.showModalError(qsTr("Не выбран профиль!") + Translator.emptyString, rightArea)
            refresh()
        })
    }

    function removeProfile() {
        if (ProfileTableController.getCurrentProfile() === -1) {
            W.showModalError(qsTr("Профиль не выбран") + Translator.emptyString, rightArea)
            return
        }
        withPin(function() {
            const details = ProfileTableController.getProfileDetails(screen.selectedRow)
            if (details.autoPass === true && ProfileController.isLocalUser(details.userName, details.host)) {
                W.showConfirmation(withoutTokenWarning(false), rightArea,
                                   function() { changePassword(details.userName, false, function() { W.showModal(deleteProfileWindow, rightArea) }) },
                                   refresh, true)
                return
            }
            W.showModal(deleteProfileWindow, rightArea)
        })
    }

    function withoutTokenWarning(onToken) {
        return qsTr("Вы пытаетесь разрешить аутентификацию без предъявления электронного ключа.") + Translator.emptyString + "<br>"
                + qsTr("Это может негативно сказаться на безопасности системы.") + Translator.emptyString + "<br>"
                + (onToken ? qsTr("Если вы хотите продолжить, Вам будет необходимо заменить пароль в операционной системе и на электронном ключе.")
                           : qsTr("Если вы хотите продолжить, Вам будет необходимо заменить пароль в операционной системе."))
                + Translator.emptyString + "<br>" + qsTr("Продолжить?") + Translator.emptyString
    }

    function changePassword(user, replaceOnToken, done) {
        changePasswordWindow.singleUser = user
        changePasswordWindow.isNotToken = false
        changePasswordWindow.replaceOnToken = replaceOnToken
        W.showModalWithCallbacks(changePasswordWindow, rightArea, done, refresh)
    }

    function allowsPassword(policy) {
        return policy === ProfileController.bothPolicy() || policy === ProfileController.passwordOnlyPolicy()
                || policy === ProfileController.undefinedPolicy()
    }

    function changePolicy(row, oldPolicy, newPolicy) {
        selectRow(row)
        const details = ProfileTableController.getProfileDetails(row)
        if (details.autoPass === true && allowsPassword(newPolicy)) {
            W.showConfirmation(withoutTokenWarning(true), rightArea,
                               function() { changePassword(details.userName, true, function() { setPolicy(row, newPolicy, refresh) }) },
                               refresh, true)
            return
        }
        setPolicy(row, newPolicy)
    }

    // A domain user's groups change in the domain: with the domain
    // administrator's credentials, asked once and kept until a change fails
    // or the screen is made anew.
    function setPolicy(row, policy, done) {
        if (isNetwork && !domainAdminAuthWindow.isEntered()) {
            W.showModalWithCallbacks(domainAdminAuthWindow, rightArea, function() { setPolicy(row, policy, done) }, refresh)
            return
        }
        W.showPreloader()
        const changed = isNetwork ? ProfileTableController.setProfilePolicy(row, policy, domainAdminAuthWindow.getLogin(),
                                                                             domainAdminAuthWindow.getPassword())
                                  : ProfileTableController.setProfilePolicy(row, policy)
        W.hidePreloader()
        if (changed) {
            if (done)
                done()
            return
        }
        if (!W.isErrorActive())
            W.showModalError(qsTr("Непредвиденная ошибка в процессе назначения политики входа. Вероятно профиль дублируется на электронном ключе.") + Translator.emptyString, rightArea)
        if (isNetwork)
            domainAdminAuthWindow.reset()
        refresh()
    }

    function canChangePolicy(row) {
        const host = ProfileTableController.getHostByRow(row)
        if (ProfileController.isProfileDublicate())
            return false
        if (isNetwork)
            return host === ProfileController.getDomainNameWithoutLastPart()
        const user = ProfileTableController.getProfileDetails(row).userName
        return host === ProfileController.getLocalHostNameWithoutDomain() && ProfileController.isLocalUser(user, host)
    }

    Component.onCompleted: {
        domainAdminAuthWindow.reset()
        W.showPreloader()
        refresh()
        W.hidePreloader()
        rowsChanged()
        PolicyModel.updateTranslation()
    }

    Connections {
        target: ProfileTableController
        function onUpdateError(msg) { screen.showError(msg) }
        function onStartUpdateProcess() { busy.running = true }
        function onFinishUpdateProcess() {
            busy.running = false
            screen.rowsChanged()
        }
    }
    Connections {
        target: ConfigurationController
        function onNotification(msg) { if (screen.visible) W.showModalNotification(msg, rightArea) }
        function onError(msg) { screen.showError(msg) }
    }
    Connections {
        target: Translator
        function onLanguageChanged() { PolicyModel.updateTranslation() }
    }
    Connections {
        target: TokenTableController
        enabled: screen.visible
        function onCurrentTokenRemoved(label) {
            tokenAuthWindow.resetPin()
            W.showModalErrorWithCallback((qsTr("Электронный ключ Orvane с меткой %1 извлечен. Выберите электронный ключ.")
                                          + Translator.emptyString).arg(label),
                                         rightArea, function() { screen.tokenRemoved() })
        }
    }
    Connections {
        target: createProfileWindow
        function onUpdateProfiles() { screen.refresh() }
    }
    Connections {
        target: editProfileWindow
        function onUpdateProfiles() { screen.refresh() }
    }
    Connections {
        target: deleteProfileWindow
        function onUpdateProfiles() { screen.refresh() }
    }
    Connections {
        target: createNetworkProfileWindow
        function onUpdateProfiles() { screen.refresh() }
    }
    Connections {
        target: editNetworkProfileWindow
        function onUpdateProfiles() { screen.refresh() }
    }

    Text {
        id: subtitle
        objectName: "profilesFoundText"
        anchors.top: parent.top
        anchors.topMargin: 8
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
        anchors.top: parent.top
        anchors.right: parent.right
        spacing: 6

        CustomButton {
            objectName: "createProfileButton"
            implicitWidth: 40
            text: "+"
            CustomToolTip { toolTip: qsTr("Создать профиль") + Translator.emptyString; action: screen.createProfile }
        }
        CustomButton {
            objectName: "editProfileButton"
            implicitWidth: 40
            text: "✎"
            CustomToolTip { toolTip: qsTr("Редактирование профиля") + Translator.emptyString; action: screen.editProfile }
        }
        CustomButton {
            objectName: "removeProfileButton"
            implicitWidth: 40
            text: "−"
            CustomToolTip { toolTip: qsTr("Удалить выбранный профиль") + Translator.emptyString; action: screen.removeProfile }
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

    // Column: title, role, least width in pixels.
    readonly property var columns: [
        { title: qsTr("Пользователь") + Translator.emptyString, least: 200 },
        { title: qsTr("Компьютер") + Translator.emptyString, least: 200 },
        { title: qsTr("Политика входа") + Translator.emptyString, least: 250 }
    ]

    // The widest text each column has shown: a column is never narrower, so
    // no name is cut and a narrow window scrolls the table instead.
    property var columnNeeds: [0, 0, 0]
    readonly property int tableWidth: columnWidth(0) + columnWidth(1) + columnWidth(2)

    function needWidth(index, width) {
        if (width <= columnNeeds[index])
            return
        const needs = columnNeeds.slice()
        needs[index] = Math.ceil(width)
        columnNeeds = needs
    }

    function columnWidth(index) {
        const least = Math.max(columns[index].least, columnNeeds[index])
        return index < 2 ? Math.max(least, Math.floor(profileTable.width * 0.3))
                         : Math.max(least, profileTable.width - columnWidth(0) - columnWidth(1))
    }

    Rectangle {
        anchors.top: actions.bottom
        anchors.topMargin: 12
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
            onRowChosen: function(row) { screen.selectRow(row) }
            ScrollBar.vertical: ScrollBar {}
            ScrollBar.horizontal: SidewaysScrollBar {}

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
                readonly property int policy: model.ep
                objectName: "profileRow" + index
                width: Math.max(profileTable.width, screen.tableWidth)
                height: 44
                color: index === screen.selectedRow ? "#dbe8f7" : (index % 2 ? "#f6f8fb" : "white")

                MouseArea {
                    anchors.fill: parent
                    onClicked: screen.selectRow(rowItem.row)
                }

                Row {
                    Text {
                        objectName: "profileUser" + rowItem.row
                        width: screen.columnWidth(0)
                        height: rowItem.height
                        leftPadding: 10
                        verticalAlignment: Text.AlignVCenter
                        font.pixelSize: 14
                        text: model.usr
                        onImplicitWidthChanged: screen.needWidth(0, implicitWidth + 10)
                        Component.onCompleted: screen.needWidth(0, implicitWidth + 10)
                    }
                    Text {
                        objectName: "profileHost" + rowItem.row
                        width: screen.columnWidth(1)
                        height: rowItem.height
                        leftPadding: 10
                        verticalAlignment: Text.AlignVCenter
                        font.pixelSize: 14
                        text: model.host
                        onImplicitWidthChanged: screen.needWidth(1, implicitWidth + 10)
                        Component.onCompleted: screen.needWidth(1, implicitWidth + 10)
                    }
                    Item {
                        width: screen.columnWidth(2)
                        height: rowItem.height

                        PolicyComboBox {
                            id: policyBox
                            objectName: "profilePolicy" + rowItem.row
                            anchors.fill: parent
                            anchors.margins: 4
                            model: PolicyModel
                            onNeededWidthChanged: screen.needWidth(2, neededWidth + 8)
                            Component.onCompleted: screen.needWidth(2, neededWidth + 8)
                            enabled: screen.canChangePolicy(rowItem.row)
                            currentIndex: rowItem.policy
                            onPressedChanged: if (pressed) screen.selectRow(rowItem.row)
                            onActivated: function(chosen) {
                                const before = ProfileTableController.getPolicyByRow(rowItem.row)
                                if (chosen !== before)
                                    screen.changePolicy(rowItem.row, before, chosen)
                            }
                        }
                    }
                }
            }
        }

        // Around the table while it holds the keys itself (on its current
        // row), not while a policy box of a row has them.
        FocusFrame {
            target: profileTable
            visible: profileTable.holdsKeys
        }
    }

    BusyIndicator {
        id: busy
        objectName: "profileBusyIndicator"
        anchors.centerIn: parent
        running: false
    }
}
