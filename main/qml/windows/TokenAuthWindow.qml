import QtQuick 2.15
import "../components"
import "../js/windows.js" as W

// Not available in this build: the token PIN dialog's interface without a PIN
// field. No PIN is ever entered, so callers ask for one and get the cancel.
PlaceholderWindow {
    id: window

    property string tokenLabel: ""
    readonly property bool isAdmin: false

    title: qsTr("Аутентификация") + Translator.emptyString
    onCancel: {
        W.hideModal(window)
        if (window.cancelCallback)
            window.cancelCallback()
    }
    onVisibleChanged: if (!visible) tokenLabel = ""

    function getPin() {
        return ""
    }

    function isPinEntered() {
        return false
    }

    function resetPin() {
    }
}
