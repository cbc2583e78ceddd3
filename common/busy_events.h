#pragma once

#include <QCoreApplication>
#include <QEventLoop>

// The events a handler lets through while it waits for a program or a task
// it started: the window keeps painting (the busy indicator turns, a wait
// dialog shows its text), but the user's keys and clicks stay queued until
// the handler is done. Handled inside the wait they would reach the screen
// under the handler again: a key's release would reset the press being
// handled so that the press travels on to the next handler up (a second
// Next, an OK pressed for a notice nobody has seen), and a second click
// would start the same action anew.
constexpr QEventLoop::ProcessEventsFlags kEventsWhileBusy = QEventLoop::ExcludeUserInputEvents;

inline void processEventsWhileBusy()
{
    QCoreApplication::processEvents(kEventsWhileBusy);
}
