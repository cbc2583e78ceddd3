import QtQuick 2.15
import "../components"
import "../js/windows.js" as W

// The details of one certificate: the token's current certificate, a row of
// the list of users without a token, or the certificate bound to the account
// the binding list has just described.
ModalWindow {
    id: window

    property bool isToken: true
    property int rowInNoTokenTable: -1
    property bool showsTokenRows: true

    signal cancel()

    objectName: "certInfoWindow"
    title: qsTr("О сертификате") + Translator.emptyString
    implicitWidth: 560
    implicitHeight: 520

    // Label, key, shown for a token certificate only.
    readonly property var rows: [
        { label: qsTr("Срок действия сертификата") + Translator.emptyString, key: "date", tokenOnly: false },
        { label: qsTr("Страна") + Translator.emptyString, key: "country", tokenOnly: false },
        { label: qsTr("Город") + Translator.emptyString, key: "city", tokenOnly: false },
        { label: qsTr("Организация") + Translator.emptyString, key: "organization", tokenOnly: false },
        { label: qsTr("Подразделение") + Translator.emptyString, key: "subdivision", tokenOnly: false },
        { label: qsTr("Адрес") + Translator.emptyString, key: "address", tokenOnly: false },
        { label: qsTr("Открытый ключ") + Translator.emptyString, key: "pub_key", tokenOnly: true },
        { label: qsTr("ID контейнера") + Translator.emptyString, key: "id", tokenOnly: true },
        { label: qsTr("Версия") + Translator.emptyString, key: "version", tokenOnly: false },
        { label: qsTr("Серийный номер") + Translator.emptyString, key: "serial_number", tokenOnly: false },
        { label: qsTr("Издатель сертификата") + Translator.emptyString, key: "publisher", tokenOnly: false },
        { label: qsTr("Владелец сертификата") + Translator.emptyString, key: "owner", tokenOnly: false },
        { label: qsTr("Имя домена") + Translator.emptyString, key: "domainComponent", tokenOnly: false }
    ]
    property var values: ({})

    function fill() {
        const keys = rows.map(function(r) { return r.key }).concat(["username"])
        const filled = {}
        if (isToken) {
            keys.forEach(function(k) { filled[k] = CertController.getInfo(k) })
            showsTokenRows = true
        } else if (rowInNoTokenTable !== -1) {
            const info = NoTokenTableController.getCertificateInfo(rowInNoTokenTable)
            keys.forEach(function(k) { filled[k] = info[k] !== undefined ? info[k] : "" })
            rowInNoTokenTable = -1
            showsTokenRows = false
        } else {
            keys.forEach(function(k) { filled[k] = BindCertTableController.getCertificateInfo(k) })
            showsTokenRows = false
        }
        if (filled["domainComponent"] === "")
            filled["domainComponent"] = "No"
        values = filled
    }

    onVisibleChanged: if (visible) fill()

    // The labels' column is as wide as its widest label; the values take the
    // rest and wrap, so a long name or identifier is shown whole.
    property real labelWidth: 0

    Grid {
        id: grid
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        columns: 2
        columnSpacing: 16
        rowSpacing: 8

        Repeater {
            model: window.rows.length * 2
            Text {
                readonly property var entry: window.rows[Math.floor(index / 2)]
                readonly property bool isValue: index % 2 === 1
                objectName: isValue ? "certInfo_" + entry.key : ""
                visible: !entry.tokenOnly || window.showsTokenRows
                width: isValue ? Math.max(0, grid.width - window.labelWidth - grid.columnSpacing) : implicitWidth
                wrapMode: isValue ? Text.WrapAnywhere : Text.NoWrap
                onImplicitWidthChanged: if (!isValue) window.labelWidth = Math.max(window.labelWidth, implicitWidth)
                Component.onCompleted: if (!isValue) window.labelWidth = Math.max(window.labelWidth, implicitWidth)
                font.pixelSize: 14
                font.bold: !isValue
                text: isValue ? (window.values[entry.key] !== undefined ? window.values[entry.key] : "") : entry.label
            }
        }
    }

    CustomButton {
        objectName: "certInfoCancel"
        isDefault: true
        isCancel: true
        anchors.bottom: parent.bottom
        anchors.right: parent.right
        color: "white"
        textColor: "#2a72c7"
        text: qsTr("Отмена") + Translator.emptyString
        onClick: window.cancel()
    }
}
