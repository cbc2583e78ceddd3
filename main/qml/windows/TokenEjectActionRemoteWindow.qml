import QtQuick 2.15
import EjectActionsRemote 1.0
import "../components"

// The token-removal action of remote sessions.
EjectActionWindow {
    choices: [
        {"name": "ejectRemoteDoNothing", "title": qsTr("Бездействие") + Translator.emptyString,
         "action": EjectActionsRemote.RemoteDoNothing},
        {"name": "ejectRemoteClose", "title": qsTr("Закрывать удаленное подключение") + Translator.emptyString,
         "action": EjectActionsRemote.RemoteDoCloseRemoteSession}
    ]
    selectedAction: EjectActionsRemote.RemoteDoCloseRemoteSession
    readAction: function() { return ConfigurationController.getTokenEjectActionRemote() }
    writeAction: function(action) { ConfigurationController.setTokenEjectActionRemote(action) }
}
