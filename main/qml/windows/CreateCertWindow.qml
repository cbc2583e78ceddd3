import QtQuick 2.15
import QtQuick.Controls 2.15
import Config 1.0
import "../components"
import "../js/windows.js" as W

// A new key pair and certificate on the token for a user: the subject's
// fields (Latin letters only), the end of validity from a calendar, and the
// container id the window drew when it opened.
ModalWindow {
    id: window

    // The Cyrillic block written as its own first and last characters: the
    // validator hands the pattern to PCRE, which has no "\u" escape.
    readonly property var latinOnly: /^[^Ѐ-ӿ]*$/
    readonly property var listOfTextElements: [userBox, subdivisionField, addressField, countryField, keyField, cityField,
                                               organizationField, publisherField, ownerField]

    signal cancel()

    objectName: "createCertWindow"
    title: qsTr("Создание нового сертификата") + Translator.emptyString
    implicitWidth: 650
    implicitHeight: 490

    function reset() {
        userBox.model = ProfileController.getUserList()
        userBox.currentIndex = userBox.count > 0 ? 0 : -1
        userBox.editText = userBox.currentIndex >= 0 ? userBox.currentText : ""
        subdivisionField.text = ""
        addressField.text = ""
        cityField.text = ""
        organizationField.text = ""
        countryField.text = "RU"
        keyField.text = "Orvane key"
        datesField.text = formatDate(oneYearFromToday())
        idField.text = CertController.getInfo("id_c")
        serialField.text = CertController.getInfo("serial_number_c")
        pubKeyField.text = CertController.getInfo("pub_key")
        versionField.text = CertController.getInfo("version")
        ownerField.text = userBox.editText
        publisherField.text = userBox.editText
        userBox.forceActiveFocus()
    }

    function oneYearFromToday() {
        const date = new Date()
        date.setFullYear(date.getFullYear() + 1)
        return date
    }

    function formatDate(date) {
        return Qt.formatDate(date, "dd.MM.yyyy")
    }

    function parseDate(text) {
        const parts = text.split(".")
        return new Date(Number(parts[2]), Number(parts[1]) - 1, Number(parts[0]))
    }

    function orNo(text) {
        return text === "" ? "No" : text
    }

    function textOf(field) {
        return field === userBox ? userBox.editText : field.text
    }

    // Enter creates when every field has text, else moves to the next empty
    // one, wrapping round.
    function enterPressed() {
        const count = listOfTextElements.length
        let start = 0
        for (let i = 0; i < count; ++i) {
            if (listOfTextElements[i].activeFocus)
                start = i + 1
        }
        for (let j = 0; j < count; ++j) {
            const field = listOfTextElements[(start + j) % count]
            if (textOf(field) === "") {
                field.forceActiveFocus()
                return
            }
        }
        create()
    }

    function create() {
        if (userBox.editText.trim() === "") {
            W.showModalError(qsTr("Имя пользователя не может быть пустым") + Translator.emptyString, "")
            return
        }
        if (!tokenAuthWindow.isPinEntered()) {
            W.showModalWithCallbacks(tokenAuthWindow, "", create, null)
            return
        }
        W.showPreloader()
        const created = CertController.createCert(tokenAuthWindow.getPin(), userBox.editText, orNo(subdivisionField.text),
                                                  datesField.text, orNo(addressField.text), countryField.text,
                                                  keyField.text, orNo(cityField.text), idField.text,
                                                  orNo(organizationField.text), ownerField.text, publisherField.text)
        W.hidePreloader()
        if (created) {
            Config.updateCertsData()
            W.showModalNotification(qsTr("Сертификат успешно создан") + Translator.emptyString, "")
            window.cancel()
        } else if (!W.isErrorActive()) {
            W.showModalError(qsTr("Сертификат не создан") + Translator.emptyString, "")
        }
    }

    function showControllerMessage(msg) {
        if (window.visible)
            W.showModalError(msg, "")
    }

    onVisibleChanged: if (visible) reset()

    Connections {
        target: CertController
        function onError(msg) { window.showControllerMessage(msg) }
        function onWarning(msg) { window.showControllerMessage(msg) }
    }

    // Seven rows of two fields share the window with the buttons: the
    // fields are a little lower than the style's 40 pixels so that all of
    // them fit without scrolling.
    component CompactField: CustomTextField {
        height: 32
        topPadding: 6
        bottomPadding: 6
        font.pixelSize: 13
    }
    component Field: CompactField {
        selectByMouse: true
        placeholderText: "No"
        validator: RegularExpressionValidator { regularExpression: window.latinOnly }
        Keys.onReturnPressed: window.enterPressed()
        Keys.onEnterPressed: window.enterPressed()
    }
    component Caption: Text {
        font.pixelSize: 12
        color: "#555555"
    }

    Grid {
        objectName: "certFields"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        columns: 2
        columnSpacing: 16
        rowSpacing: 2
        readonly property real cell: (width - columnSpacing) / 2

        Caption { text: qsTr("Имя пользователя") + Translator.emptyString }
        Caption { text: qsTr("Подразделение") + Translator.emptyString }
        ComboBox {
            id: userBox
            objectName: "certUserName"
            width: parent.cell
            height: 32
            editable: true
            font.pixelSize: 13
            Keys.onReturnPressed: window.enterPressed()
            Keys.onEnterPressed: window.enterPressed()
            onEditTextChanged: {
                ownerField.text = editText
                publisherField.text = editText
            }
        }
        Field { id: subdivisionField; objectName: "certSubdivision"; width: parent.cell }

        Caption { text: qsTr("Действителен до") + Translator.emptyString }
        Caption { text: qsTr("Адрес") + Translator.emptyString }
        Row {
            spacing: 4
            CompactField {
                id: datesField
                objectName: "certDates"
                width: parent.parent.cell - calendarButton.width - 4
                readOnly: true
            }
            CustomButton {
                id: calendarButton
                objectName: "certCalendarButton"
                implicitWidth: 40
                implicitHeight: 32
                text: "…"
                onClick: calendar.openAt(window.parseDate(datesField.text))
            }
        }
        Field { id: addressField; objectName: "certAddress"; width: parent.cell }

        Caption { text: qsTr("Страна") + Translator.emptyString }
        Caption { text: qsTr("Ключ") + Translator.emptyString }
        Field { id: countryField; objectName: "certCountry"; width: parent.cell; maximumLength: 2; placeholderText: "" }
        CompactField {
            id: keyField
            objectName: "certKey"
            width: parent.cell
            selectByMouse: true
            Keys.onReturnPressed: window.enterPressed()
            Keys.onEnterPressed: window.enterPressed()
        }

        Caption { text: qsTr("Город") + Translator.emptyString }
        Caption { text: qsTr("ID контейнера") + Translator.emptyString }
        Field { id: cityField; objectName: "certCity"; width: parent.cell }
        CompactField { id: idField; objectName: "certId"; width: parent.cell; enabled: false }

        Caption { text: qsTr("Организация") + Translator.emptyString }
        Caption { text: qsTr("Серийный номер") + Translator.emptyString }
        Field { id: organizationField; objectName: "certOrganization"; width: parent.cell }
        CompactField { id: serialField; objectName: "certSerial"; width: parent.cell; readOnly: true }

        Caption { text: qsTr("Издатель сертификата") + Translator.emptyString }
        Caption { text: qsTr("Владелец сертификата") + Translator.emptyString }
        Field { id: publisherField; objectName: "certPublisher"; width: parent.cell; placeholderText: "" }
        Field { id: ownerField; objectName: "certOwner"; width: parent.cell; placeholderText: "" }

        Caption { text: qsTr("Открытый ключ") + Translator.emptyString }
        Caption { text: qsTr("Версия") + Translator.emptyString }
        CompactField { id: pubKeyField; objectName: "certPubKey"; width: parent.cell; readOnly: true }
        CompactField { id: versionField; objectName: "certVersion"; width: parent.cell; readOnly: true }
    }

    // A month at a time; no day before today can be chosen.
    Popup {
        id: calendar
        objectName: "certCalendar"
        property date month: new Date()
        anchors.centerIn: parent
        width: 300
        height: 280
        modal: true

        function openAt(date) {
            month = new Date(date.getFullYear(), date.getMonth(), 1)
            open()
        }
        function shift(months) {
            month = new Date(month.getFullYear(), month.getMonth() + months, 1)
        }
        function dayAt(cell) {
            const first = (month.getDay() + 6) % 7
            return new Date(month.getFullYear(), month.getMonth(), cell - first + 1)
        }
        function isPast(date) {
            const today = new Date()
            today.setHours(0, 0, 0, 0)
            return date < today
        }

        Column {
            anchors.fill: parent
            spacing: 4
            Row {
                spacing: 8
                CustomButton { implicitWidth: 36; implicitHeight: 28; text: "‹"; onClick: calendar.shift(-1) }
                Text {
                    width: 160
                    horizontalAlignment: Text.AlignHCenter
                    font.pixelSize: 14
                    text: Qt.formatDate(calendar.month, "MM.yyyy")
                }
                CustomButton { implicitWidth: 36; implicitHeight: 28; text: "›"; onClick: calendar.shift(1) }
            }
            Grid {
                columns: 7
                spacing: 2
                Repeater {
                    model: 42
                    Rectangle {
                        readonly property date day: calendar.dayAt(index)
                        readonly property bool usable: day.getMonth() === calendar.month.getMonth() && !calendar.isPast(day)
                        width: 38
                        height: 30
                        color: usable ? "#eef3fa" : "white"
                        Text {
                            anchors.centerIn: parent
                            font.pixelSize: 13
                            color: parent.usable ? "black" : "#bbbbbb"
                            text: parent.day.getDate()
                        }
                        MouseArea {
                            anchors.fill: parent
                            enabled: parent.usable
                            onClicked: {
                                datesField.text = window.formatDate(parent.day)
                                calendar.close()
                            }
                        }
                    }
                }
            }
        }
    }

    Row {
        objectName: "certButtons"
        anchors.bottom: parent.bottom
        anchors.right: parent.right
        spacing: 12

        CustomButton {
            objectName: "certCreate"
            isDefault: true
            text: qsTr("Создать") + Translator.emptyString
            onClick: window.create()
        }
        CustomButton {
            objectName: "certCancel"
            isCancel: true
            color: "white"
            textColor: "#2a72c7"
            text: qsTr("Отмена") + Translator.emptyString
            onClick: window.cancel()
        }
    }
}
