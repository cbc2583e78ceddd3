#pragma once

#include <QObject>

// While a handler waits for a program or a task it started, the window keeps
// painting (the busy indicator turns, a wait dialog shows its text) but the
// user's keys, clicks and wheel turns are dropped, as nothing reacts under
// the preloader. Handled inside the wait they would reach the screen under
// the handler again: a key's release would reset the press being handled so
// that the press travels on to the next handler up (a second Next, an OK
// pressed for a notice nobody has seen), and a click would start an action
// anew. Held back instead (QEventLoop::ExcludeUserInputEvents) they stay
// stuck until the display sends something else. Mouse moves and releases
// pass, so that a press that began before the wait ends where it began.
class UserInputDropped
{
public:
    UserInputDropped();
    ~UserInputDropped();
    UserInputDropped(const UserInputDropped&) = delete;
    UserInputDropped& operator=(const UserInputDropped&) = delete;

private:
    class Filter : public QObject
    {
    protected:
        bool eventFilter(QObject* watched, QEvent* event) override;
    };
    Filter m_filter;
};

// One pass over the pending events, the user's input dropped as above.
void processEventsWhileBusy();
