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
        QMultiHash<pid_t, pid_t> children;
        for (auto it = table.begin(); it != table.end(); ++it)
            children.insert(it->parent, it.key());
        QList<pid_t> pending = children.values(::getpid());
        bool left = false;
        while (!pending.isEmpty()) {
            const pid_t pid = pending.takeLast();
            if (m_spared.contains(pid))
                continue;
            pending += children.values(pid);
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
