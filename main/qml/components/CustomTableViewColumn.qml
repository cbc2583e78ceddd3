import QtQuick 2.15

// One column of a CustomTable: the model role it shows and its header title.
// It is never narrower than minimumWidth; the table's last visible column
// takes up any width left over. The role "checkBox" is shown as check boxes.
QtObject {
    property string role: ""
    property string title: ""
    property int minimumWidth: 300
    property int width: minimumWidth
    property bool visible: true
    property int horizontalAlignment: Text.AlignLeft
}
