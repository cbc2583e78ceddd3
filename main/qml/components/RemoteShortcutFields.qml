import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Dialogs 1.3

// The target machine and where its launcher is saved, shared by both
// remote-access screens: the address, the port ("3389" when left empty) and
// the launcher's path with its save dialog.
Column {
    id: fields

    property alias address: addressField.text
    property alias path: pathField.text
    // Where the save dialog starts; the dialog itself is made on first use.
    property string dialogFolder: ""

    readonly property string port: portField.text === "" ? "3389" : portField.text

    signal accepted()

    spacing: 6

    // Empties the fields and proposes the administrator's desktop.
    function reset() {
        addressField.text = ""
        portField.text = ""
        pathField.text = ""
        const home = SystemController.getPkexecUserHome()
        const desktop = home === "" ? "" : SystemController.getDesktopDir(home)
        if (desktop !== "") {
            pathField.text = desktop + qsTr("/Удаленный доступ.desktop") + Translator.emptyString
            dialogFolder = "file://" + desktop
        }
        addressField.forceActiveFocus()
    }

    // Why the path cannot take a launcher, or "" when it can. Only a full
    // path with a file name names a place: anything else would land in the
    // program's working directory, and a bare folder would give a nameless
    // hidden ".desktop" file.
    function pathError() {
        const fileName = path.substring(path.lastIndexOf("/") + 1)
        if (!path.startsWith("/") || fileName === "" || fileName === ".desktop")
            return qsTr("Путь до ярлыка не задан") + Translator.emptyString
        return ""
    }

    // The path as it is saved: ".desktop" added when it is missing.
    function launcherPath() {
        return path.endsWith(".desktop") ? path : path + ".desktop"
    }

    Row {
        spacing: 12
        Column {
            Text {
                font.pixelSize: 14
                text: qsTr("IP-адрес или имя (hostname) целевого рабочего места") + Translator.emptyString
            }
            CustomTextField {
                id: addressField
                objectName: "remoteAddressField"
                width: 420
                maximumLength: 253
                selectByMouse: true
                onAccepted: if (pathField.text !== "") fields.accepted()
            }
        }
        Column {
            Text {
                font.pixelSize: 14
                text: qsTr("порт") + Translator.emptyString
            }
            CustomTextField {
                id: portField
                objectName: "remotePortField"
                width: 100
                placeholderText: "3389"
                validator: RegularExpressionValidator { regularExpression: /[0-9]{1,5}/ }
                selectByMouse: true
            }
        }
    }
    Text {
        font.pixelSize: 14
        text: qsTr("Путь для сохранения ярлыка") + Translator.emptyString
    }
    Row {
        spacing: 12
        CustomTextField {
            id: pathField
            objectName: "remotePathField"
            width: 420
            selectByMouse: true
        }
        CustomButton {
            objectName: "remoteBrowseButton"
            text: qsTr("Обзор") + Translator.emptyString
            onClick: {
                dialogLoader.active = true
                dialogLoader.item.open()
                // The program's dialog takes a folder only once it is open:
                // one given before its first opening is not used.
                if (fields.dialogFolder !== "")
                    dialogLoader.item.folder = fields.dialogFolder
            }
        }
    }

    Loader {
        id: dialogLoader
        active: false
        sourceComponent: FileDialog {
            selectExisting: false
            nameFilters: ["Shortcuts (*.desktop)"]
            onAccepted: {
                // The file's own name: a URL's text escapes "#", "%" and more.
                const chosen = SystemController.urlToPath(fileUrl)
                pathField.text = chosen.endsWith(".desktop") ? chosen : chosen + ".desktop"
            }
        }
    }
}
