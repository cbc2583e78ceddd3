/*
 * Judges from /proc whether a process still runs, and builds both the polling wait and the SIGKILL
 * pass on that one test. Nothing here reaps a child.
 */
#include "process_watch.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <csignal>

namespace {

constexpr qint64 kGenerousMsecs = 30000;
constexpr unsigned long kPollMsecs = 20;

} // namespace

bool processRuns(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 0 || !stat.open(QIODevice::ReadOnly))
        return false;
    // "pid (name) state ...": the name may hold anything, even ") ".
    const QByteArray fields = stat.readAll();
    // Searching from the end skips any ')' inside the name: in "7 (a) b) S 1" the last one is at
    // index 7, so the state is read at index 9.
    const int nameEnd = fields.lastIndexOf(')');
    return nameEnd > 0 && fields.mid(nameEnd + 2, 1) != "Z";
}

QList<qint64> processesOutlivingTheWait(const QList<qint64>& pids)
{
    QElapsedTimer waited;
    waited.start();
    QList<qint64> running = pids;
    for (;;) {
        running.erase(std::remove_if(running.begin(), running.end(), [](qint64 pid) { return !processRuns(pid); }),
                      running.end());
        // Ended processes are dropped before the clock is looked at, so an empty list returns at
        // once.
        if (running.isEmpty() || waited.elapsed() > kGenerousMsecs)
            return running;
        QThread::msleep(kPollMsecs);
    }
}

void killLeftovers(const QList<qint64>& pids)
{
    for (const qint64 pid : pids) {
        if (processRuns(pid))
            ::kill(static_cast<pid_t>(pid), SIGKILL);
    }
}
