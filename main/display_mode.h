#pragma once

#include <QString>

// Decides, before the application object exists, how the program can talk to
// its user. With no display (neither DISPLAY nor WAYLAND_DISPLAY) and no
// platform chosen (QT_QPA_PLATFORM or -platform), the console modes still
// have to work, so Qt is pointed at its offscreen platform; the GUI path
// then stops with a message instead of showing a window nobody sees.
void chooseDisplayPlatform(int argc, char** argv);

// False when chooseDisplayPlatform found no display.
bool hasDisplay();

// Whether a message box would be seen: false without a display and on Qt's
// offscreen and minimal platforms, where a modal box would wait forever.
bool messageBoxesVisible();

// Whether the caller logs the message itself anyway.
enum class HiddenBoxLog { Write, CallerLogs };

// A critical message box with no parent, title, text and one OK button; where
// boxes are not seen, "title: text" on standard error and (unless the caller
// logs the same text itself) in the log instead, so nothing waits on a box.
void showCriticalMessage(const QString& title, const QString& text, HiddenBoxLog logMode = HiddenBoxLog::Write);
