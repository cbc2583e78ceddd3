import QtQuick 2.15

// Holds the selected radio button of a group.
QtObject {
    property var selected: null
}
