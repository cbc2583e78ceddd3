import QtQuick 2.15
import QtQuick.Controls 2.15

// A text field of the wizard: it draws the focus frame every control shows
// while it holds the keyboard focus, so a keyboard user sees which field the
// typed text goes to, in a window as on a screen.
TextField {
    FocusFrame {
        cornerRadius: 2
    }
}
