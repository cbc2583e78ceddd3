import QtQuick 2.15
import "../js/windows.js" as W

// Shows a controller's error signal as an error notification while the
// screen or window `view` is visible, so an error from a call made on it is
// never lost.
Connections {
    property Item view: null

    enabled: view !== null && view.visible
    function onError(msg) { W.showModalError(msg, rightArea) }
}
