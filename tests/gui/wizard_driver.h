#pragma once

#include "qml_test_environment.h"

#include <QQmlApplicationEngine>
#include <QString>
#include <QVariant>

class QFileDialog;
class QQuickItem;
class QQuickWindow;

// Drives the wizard as a user would: loads main.qml the way the program does
// (the program's objects, import path and main file), finds items by
// objectName, clicks them and takes screenshots into a directory.
class WizardDriver
{
public:
    explicit WizardDriver(const QString& screenshotDir);

    // False with the engine's errors in the log when main.qml does not load.
    bool load();

    QQuickWindow* window() const;
    // The visible item with that objectName nearest the top of the tree;
    // null when there is none.
    QQuickItem* find(const QString& objectName) const;
    QString currentScreen() const;
    QVariant property(const QString& objectName, const char* name) const;

    // Clicks the middle of a visible, enabled item; false when there is none.
    // The item and its ancestors are polished first: a Column places its
    // children only at polish, so right after a screen is pushed they may all
    // still sit at its top and the click would land on another one.
    bool click(const QString& objectName);
    // Waits for the stack's current screen to be the named one.
    bool waitForScreen(const QString& objectName);
    // Saves the window's picture as <dir>/<name>.png; the picture's path, or
    // an empty text when the window could not be grabbed or saved.
    QString screenshot(const QString& name);

    // A key pressed and released as a person presses it, on whatever holds
    // the keyboard focus; text typed key by key the same way.
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void type(const QString& text);
    // A key pressed and released on the X server the window is shown on, as
    // a keyboard sends it: the press and the release reach the program as
    // two events of their own, each in its turn, which key() (both handed
    // straight to the window) does not reproduce. Returns once the program
    // has handled both (or dropped them while busy); false when the key has
    // no X name here or the program never came round to it.
    bool keyOnDisplay(Qt::Key key);
    // The same key sent to the display without waiting for the window to
    // take it; false when the key has no X name here.
    bool sendKeyToDisplay(Qt::Key key);
    // The item that holds the keyboard focus, and its objectName (or its
    // class when it has none) for messages; null and empty when none does.
    QQuickItem* focused() const;
    QString focusedName() const;
    // Whether the named item holds the keyboard focus, with its focus frame
    // drawn around it.
    bool focusShownOn(const QString& objectName) const;
    // Tab (or Shift+Tab) until the named item holds the keys with its frame
    // shown, at most 20 times; the names of the controls on the way, the
    // last one included. The caller checks that it got there.
    QStringList tabUntil(const QString& objectName, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

    // Whether the named blur is shown exactly over the item it blurs, so
    // that what lies behind it is drawn once (a blur of an item elsewhere
    // shows a shifted copy beside the sharp original).
    bool blurCoversItsSource(const QString& objectName) const;

    QStringList warnings() const;
    const QmlTestEnvironment& environment() const { return m_environment; }

    // Every visible text of the window that the user cannot read whole: one
    // line per text, with its words and why. A text is cut when it is elided,
    // or when the part it paints leaves the window or an ancestor that clips
    // it. Inside a Flickable it may leave the viewport (it scrolls there) but
    // not the flickable's content; a text scrolled wholly out of view is not
    // judged. A combo box that does not take typing is cut when its choice is
    // wider than the room it has. A control (button, check box, combo box,
    // field) is cut when part of it is, by the same measure; a flickable whose
    // content is wider than it is, when it shows no horizontal scroll bar at
    // rest. Each item is polished first, so the layout is the final one.
    QStringList cutTexts() const;
    // The window resized to each size in turn (the smallest it allows and
    // 1024x768) and its cut texts there, each line led by the size; with a
    // picture name, a picture <name>_<width> at each size. The window then
    // gets its own size back, so that later steps click where they did.
    QStringList cutTextsInSmallWindows(const QString& pictureName = QString());

    // The file dialog the program has open, waited for; null when none comes.
    static QFileDialog* shownFileDialog();

private:
    QmlTestEnvironment m_environment;
    QQmlApplicationEngine m_engine;
    QString m_screenshotDir;
};
