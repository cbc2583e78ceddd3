pragma Singleton
import QtQuick 2.15

// The wizard's choices, shared by every screen.
QtObject {
    property bool authIsLocal: true
    property bool authIsNetwork: false
    property bool authIsRemoteControl: false
    property bool isPki: true
    property bool isOtp: false
    property bool isChangePolicy: false
    property bool isSettings: true
    property bool setCheckReboot: true
    property bool isLicenseRead: false

    signal updateCertsData()
}
