#include "descendants.h"

#include "logger.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Between two looks at the process table while the killed go.
constexpr int kRecheckMsecs = 10;

struct ProcessEntry {
    pid_t parent = 0;
    bool zombie = false;
};

// Every process's parent and whether it has ended, from /proc.
QHash<pid_t, ProcessEntry> processTable()
{
    QHash<pid_t, ProcessEntry> table;
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& name : pids) {
        bool numeric = false;
        const pid_t pid = pid_t(name.toInt(&numeric));
        if (!numeric)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue; // gone meanwhile
        // "pid (command) state parent ...": the command may hold anything.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() < 2)
            continue;
        table.insert(pid, ProcessEntry{ pid_t(fields.at(1).toInt()), fields.at(0) == "Z" });
    }
    return table;
}

// The descendants of this process in the table; the spared and theirs are
// left out.
QList<pid_t> descendantsIn(const QHash<pid_t, ProcessEntry>& table, const QSet<pid_t>& spared)
{
    QMultiHash<pid_t, pid_t> children;
    for (auto it = table.begin(); it != table.end(); ++it)
        children.insert(it->parent, it.key());
    QList<pid_t> found;
    QList<pid_t> pending = children.values(::getpid());
    while (!pending.isEmpty()) {
        const pid_t pid = pending.takeLast();
        if (spared.contains(pid))
            continue;
        found << pid;
        pending += children.values(pid);
    }
    return found;
}

} // namespace

Descendants::Descendants()
{
    if (::prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0)
        log(LogWarning, QStringLiteral("Cannot become the subreaper of our descendants: %1; what they detach may outlive a stopped step")
                            .arg(QString::fromLocal8Bit(std::strerror(errno))));
    const QHash<pid_t, ProcessEntry> table = processTable();
    for (auto it = table.begin(); it != table.end(); ++it) {
        if (it->parent == ::getpid())
            m_spared.insert(it.key());
    }
}

void Descendants::killAll(pid_t leader, int graceMsecs) const
{
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        const QHash<pid_t, ProcessEntry> table = processTable();
        bool left = false;
        for (const pid_t pid : descendantsIn(table, m_spared)) {
            if (pid == leader)
                continue;
            left = true;
            const ProcessEntry entry = table.value(pid);
            if (!entry.zombie)
                ::kill(pid, SIGKILL);
            else if (entry.parent == ::getpid())
                ::waitpid(pid, nullptr, WNOHANG);
        }
        if (!left || timer.elapsed() > graceMsecs)
            return;
        QThread::msleep(kRecheckMsecs);
    }
}

bool Descendants::signalLiving(int signalNumber, QSet<pid_t>* done) const
{
    const QHash<pid_t, ProcessEntry> table = processTable();
    bool living = false;
    for (const pid_t pid : descendantsIn(table, m_spared)) {
        if (table.value(pid).zombie)
            continue;
        living = true;
        if (done && done->contains(pid))
            continue;
        ::kill(pid, signalNumber);
        ::kill(pid, SIGCONT);
        if (done)
            done->insert(pid);
    }
    return living;
}

void Descendants::endAll(int graceMsecs) const
{
    // Each is asked once, also those started meanwhile: asking again could
    // break the clean-up of one that is going.
    QSet<pid_t> asked;
    QElapsedTimer timer;
    timer.start();
    while (signalLiving(SIGTERM, &asked) && timer.elapsed() <= graceMsecs)
        QThread::msleep(kRecheckMsecs);
    timer.restart();
    while (signalLiving(SIGKILL, nullptr) && timer.elapsed() <= graceMsecs)
        QThread::msleep(kRecheckMsecs);
}
