#pragma once

#include <QHash>
#include <QMetaObject>

#include <sys/types.h>

class QProcess;

// A child that has clean-up of its own to do when asked to end (the update
// client ends its install script's group, which takes seconds of its own,
// then removes its download folder), and the time it needs for it. While
// the object lives and the child runs, a termination signal to this program
// asks such children to end before any other process and gives them their
// time before it kills them (see Descendants::endAll); the rest of the
// tree, their own processes included, is ended after them.
class CleanUpGrace
{
public:
    // Takes effect when the child starts, or at once when it runs already.
    CleanUpGrace(const QProcess& child, int graceMsecs);
    ~CleanUpGrace();
    CleanUpGrace(const CleanUpGrace&) = delete;
    CleanUpGrace& operator=(const CleanUpGrace&) = delete;

    // The children with such a grace now: pid to milliseconds.
    static QHash<pid_t, int> current();

private:
    void enter(pid_t pid);

    const int m_graceMsecs;
    pid_t m_pid = 0;
    QMetaObject::Connection m_started;
};
