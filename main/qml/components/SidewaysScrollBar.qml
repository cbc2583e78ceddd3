import QtQuick 2.15
import QtQuick.Controls 2.15

// A table's horizontal scroll bar, drawn at rest while part of the rows is
// out of sight: a bar drawn only while the pointer moves it leaves the last
// column cut off with nothing saying that the table scrolls.
ScrollBar {
    policy: size < 1.0 ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
}
