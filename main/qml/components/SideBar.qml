import QtQuick 2.15
import "../js/windows.js" as W

// The product's side bar: the logo, the product names and a description. A
// click on the logo shows or hides the version block with the diagnostics.
Rectangle {
    id: sideBar

    property var openDiagnostics: null
    property bool infoVisible: false
    property var buildAndVersion: ["", ""]
    property string osName: ""

    color: "#1d3557"

    function toggleInfo() {
        if (!infoVisible) {
            buildAndVersion = SystemController.getBuildAndVersion()
            osName = SystemController.getOsStrType()
        }
        infoVisible = !infoVisible
    }

    Connections {
        target: SystemController
        enabled: sideBar.visible
        function onError(msg) { W.showModalError(msg, "") }
        function onWarning(msg) { W.showModalNotification(msg, "") }
    }

    Column {
        anchors.top: parent.top
        anchors.topMargin: 32
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 8

        Image {
            objectName: "sideBarLogo"
            anchors.horizontalCenter: parent.horizontalCenter
            source: Translator.isRu ? "qrc:/qml/images/logo_ru.svg" : "qrc:/qml/images/logo_en.svg"
            sourceSize.width: sideBar.width * 0.5
            sourceSize.height: sideBar.width * 0.5

            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: sideBar.toggleInfo()
            }
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Drovak"
            color: "white"
            font.pixelSize: 22
            font.bold: true
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Orvane"
            color: "#a8c5e8"
            font.pixelSize: 14
        }

        Column {
            objectName: "sideBarInfo"
            visible: sideBar.infoVisible
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 6
            topPadding: 16

            Text {
                objectName: "versionText"
                color: "white"
                font.pixelSize: 12
                text: qsTr("Версия: ") + Translator.emptyString + sideBar.buildAndVersion[0]
            }
            Text {
                objectName: "buildText"
                color: "white"
                font.pixelSize: 12
                text: qsTr("Сборка: ") + Translator.emptyString + sideBar.buildAndVersion[1]
            }
            Text {
                objectName: "osText"
                // A distribution the program cannot name gets no line at all.
                visible: sideBar.osName !== ""
                color: "white"
                font.pixelSize: 12
                text: sideBar.osName
            }
            CustomButton {
                objectName: "diagnosticButton"
                text: qsTr("Диагностика") + Translator.emptyString
                onClick: if (sideBar.openDiagnostics) sideBar.openDiagnostics()
            }
        }
    }

    Text {
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 16
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 12
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        color: "#a8c5e8"
        font.pixelSize: 11
        text: qsTr("Вход в систему по электронному ключу") + Translator.emptyString
    }
}
