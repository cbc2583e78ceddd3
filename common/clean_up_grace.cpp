/*
 * Keeps one process-wide, mutex-guarded table from child pid to grace milliseconds. An object adds
 * its entry once the child runs, at once or through the started signal, and removes it when
 * destroyed; current() returns a snapshot taken under the lock.
 */
#include "clean_up_grace.h"

#include <QMutex>
#include <QMutexLocker>
#include <QProcess>

namespace {

QMutex& graceMutex()
{
    static QMutex mutex;
    return mutex;
}

QHash<pid_t, int>& graces()
{
    static QHash<pid_t, int> table;
    return table;
}

} // namespace

CleanUpGrace::CleanUpGrace(const QProcess& child, int graceMsecs) : m_graceMsecs(graceMsecs)
{
    // Made now, not first on the thread that ends the program.
    current();
    if (child.state() == QProcess::Running)
        enter(pid_t(child.processId()));
    else
        m_started = QObject::connect(&child, &QProcess::started, [this, &child] { enter(pid_t(child.processId())); });
}

CleanUpGrace::~CleanUpGrace()
{
    // Done first, since the connected lambda captures this and must not run on a destroyed object.
    QObject::disconnect(m_started);
    if (m_pid <= 0)
        return;
    QMutexLocker lock(&graceMutex());
    graces().remove(m_pid);
}

QHash<pid_t, int> CleanUpGrace::current()
{
    QMutexLocker lock(&graceMutex());
    return graces();
}

void CleanUpGrace::enter(pid_t pid)
{
    if (pid <= 0)
        return;
    m_pid = pid;
    QMutexLocker lock(&graceMutex());
    graces().insert(pid, m_graceMsecs);
}
