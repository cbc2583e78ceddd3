import QtQuick 2.15
import EjectActions 1.0
import "../components"

// The token-removal action of local sessions. No stored action means
// "block the session", which is stored (in memory) as soon as it is shown.
EjectActionWindow {
    choices: [
        {"name": "ejectDoNothing", "title": qsTr("Бездействие") + Translator.emptyString, "action": EjectActions.DoNothing},
        {"name": "ejectBlockSession", "title": qsTr("Блокировать сессию пользователя") + Translator.emptyString,
         "action": EjectActions.DoBlockSession},
        {"name": "ejectPoweroff", "title": qsTr("Выключить компьютер") + Translator.emptyString, "action": EjectActions.DoPoweroff}
    ]
    selectedAction: EjectActions.DoBlockSession
    readAction: function() {
        const action = ConfigurationController.getTokenEjectAction()
        if (action !== EjectActions.Undefined)
            return action
        ConfigurationController.setTokenEjectAction(EjectActions.DoBlockSession)
        return EjectActions.DoBlockSession
    }
    writeAction: function(action) { ConfigurationController.setTokenEjectAction(action) }
}
