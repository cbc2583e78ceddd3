#include "descendants.h"

#include "clean_up_grace.h"
#include "forked_children.h"
#include "logger.h"
#include "own_cgroup.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <optional>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Between two looks at the process table while the killed go.
constexpr int kRecheckMsecs = 10;
// Readings of our children lists before the whole table is read instead.
constexpr int kChildrenListReads = 3;

struct ProcessEntry {
    pid_t parent = 0;
    bool zombie = false;
};

// A process's parent and whether it has ended, from its /proc entry;
// nothing when it has gone.
std::optional<ProcessEntry> readEntry(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    // "pid (command) state parent ...": the command may hold anything.
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 2)
        return std::nullopt;
    return ProcessEntry{ pid_t(fields.at(1).toInt()), fields.at(0) == "Z" };
}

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
        if (const std::optional<ProcessEntry> entry = readEntry(pid))
            table.insert(pid, *entry);
    }
    return table;
}

QStringList ownThreads()
{
    return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
}

// Whether the kernel lists each thread's children (CONFIG_PROC_CHILDREN).
bool childrenListed()
{
    static const bool listed = QFile::exists(QStringLiteral("/proc/self/task/%1/children").arg(ownThreads().value(0)));
    return listed;
}

// Our children, from the children lists of our threads (each thread has
// its own: QProcess's children are the starting thread's, an orphan comes
// back to the first of ours that is not ending). Nothing when the lists
// changed while being read: the kernel goes on from where the last child
// listed was, and when that one went meanwhile (its owner reaped it) or a
// thread ended (its children moved to another), it may skip one. A child
// that comes back to us meanwhile joins the end of a list; if it is
// missed, its SIGCHLD comes after this look.
std::optional<QHash<pid_t, ProcessEntry>> readChildrenLists()
{
    const QStringList threads = ownThreads();
    QSet<pid_t> listed;
    for (const QString& thread : threads) {
        QFile children(QStringLiteral("/proc/self/task/%1/children").arg(thread));
        if (!children.open(QIODevice::ReadOnly))
            return std::nullopt; // the thread ended
        for (const QByteArray& pid : children.readAll().split(' ')) {
            if (!pid.trimmed().isEmpty())
                listed.insert(pid_t(pid.trimmed().toInt()));
        }
    }
    if (ownThreads() != threads)
        return std::nullopt;
    QHash<pid_t, ProcessEntry> table;
    for (const pid_t pid : listed) {
        const std::optional<ProcessEntry> entry = readEntry(pid);
        if (!entry || entry->parent != ::getpid())
            return std::nullopt;
        table.insert(pid, *entry);
    }
    return table;
}

// Our own children, living or ended and not yet reaped. Far cheaper than
// the whole table on a machine with many processes, which every start and
// every SIGCHLD would otherwise pay for; the whole table serves where the
// kernel keeps no lists, or they keep changing as we read them.
QHash<pid_t, ProcessEntry> ownChildren()
{
    if (childrenListed()) {
        for (int attempt = 0; attempt < kChildrenListReads; ++attempt) {
            if (std::optional<QHash<pid_t, ProcessEntry>> children = readChildrenLists())
                return *children;
        }
    }
    QHash<pid_t, ProcessEntry> children = processTable();
    for (auto it = children.begin(); it != children.end();) {
        if (it->parent == ::getpid())
            ++it;
        else
            it = children.erase(it);
    }
    return children;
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

// One look at the process table (or at our children alone), with what our
// own forks reported up to it.
struct Look {
    QHash<pid_t, ProcessEntry> table;
};

Look lookNow(QHash<pid_t, ProcessEntry> (*readTable)())
{
    ForkedChildren& forked = ForkedChildren::instance();
    forked.takeReports();
    const QSet<pid_t> known = forked.known();
    Look look{ readTable() };
    // Our forks that are no longer our children were reaped by their owners.
    // Forgotten before the reports that came meanwhile are taken: a new fork
    // may already have the pid again (pids wrap around quickly on a busy
    // machine), and its report must stand.
    QSet<pid_t> children;
    for (auto it = look.table.begin(); it != look.table.end(); ++it) {
        if (it->parent == ::getpid())
            children.insert(it.key());
    }
    forked.forgetGone(known, children);
    // A child reports before it can end: what it did so far is in the pipe now.
    forked.takeReports();
    return look;
}

// Reaps the ended children in the look that we did not fork, nor had when
// we started to look after them; true when it reaped one. Without the
// record of our forks none can be told apart, and none is reaped.
bool reapOrphansIn(const Look& look, const QSet<pid_t>& spared)
{
    ForkedChildren& forked = ForkedChildren::instance();
    if (!forked.isRecording())
        return false;
    bool reaped = false;
    for (auto it = look.table.begin(); it != look.table.end(); ++it) {
        if (it->parent != ::getpid())
            continue;
        if (it->zombie && !spared.contains(it.key()) && forked.reapIfAdopted(it.key()))
            reaped = true;
    }
    return reaped;
}

bool livingIn(const QHash<pid_t, ProcessEntry>& table, pid_t pid)
{
    const auto it = table.find(pid);
    return it != table.end() && !it->zombie;
}

void ask(pid_t pid, int signalNumber)
{
    ::kill(pid, signalNumber);
    ::kill(pid, SIGCONT);
}

} // namespace

Descendants::Descendants(Containment containment)
{
    // Started before any child that is to be told apart from adopted ones.
    ForkedChildren::instance();
    if (::prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0)
        log(LogWarning, QStringLiteral("Cannot become the subreaper of our descendants: %1; what they detach may outlive a stopped step")
                            .arg(QString::fromLocal8Bit(std::strerror(errno))));
    const QHash<pid_t, ProcessEntry> children = ownChildren();
    for (auto it = children.begin(); it != children.end(); ++it)
        m_spared.insert(it.key());
    if (containment == Containment::OwnCgroup)
        m_cgroup = OwnCgroup::create();
}

Descendants::~Descendants() = default;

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
                ForkedChildren::instance().reapIfAdopted(pid);
        }
        if (!left || timer.elapsed() > graceMsecs)
            return;
        QThread::msleep(kRecheckMsecs);
    }
}

bool Descendants::signalLiving(int signalNumber, QSet<pid_t>* done) const
{
    const Look look = lookNow(processTable);
    const bool reaped = reapOrphansIn(look, m_spared);
    bool living = false;
    for (const pid_t pid : descendantsIn(look.table, m_spared)) {
        if (look.table.value(pid).zombie)
            continue;
        living = true;
        if (done && done->contains(pid))
            continue;
        ask(pid, signalNumber);
        if (done)
            done->insert(pid);
    }
    return living || reaped;
}

void Descendants::endCommands(int graceMsecs) const
{
    endWithOwnGrace(CleanUpGrace::current());
    QList<pid_t> going;
    {
        const QHash<pid_t, ProcessEntry> table = processTable();
        for (const pid_t pid : descendantsIn(table, m_spared)) {
            if (livingIn(table, pid))
                going << pid;
        }
    }
    for (const int signalNumber : { SIGTERM, SIGKILL }) {
        for (const pid_t pid : going)
            ask(pid, signalNumber);
        QElapsedTimer timer;
        timer.start();
        while (!going.isEmpty() && timer.elapsed() <= graceMsecs) {
            QThread::msleep(kRecheckMsecs);
            const QHash<pid_t, ProcessEntry> table = processTable();
            const auto ended = [&table](pid_t pid) { return !livingIn(table, pid); };
            going.erase(std::remove_if(going.begin(), going.end(), ended), going.end());
        }
    }
}

bool Descendants::reapOrphans() const
{
    return reapOrphansIn(lookNow(ownChildren), m_spared);
}

void Descendants::endWithOwnGrace(const QHash<pid_t, int>& graces) const
{
    QList<pid_t> going;
    int longest = 0;
    {
        const QHash<pid_t, ProcessEntry> table = processTable();
        const QList<pid_t> descendants = descendantsIn(table, m_spared);
        for (auto it = graces.begin(); it != graces.end(); ++it) {
            // Only a descendant of ours that still runs: the pid may be another's by now.
            if (!descendants.contains(it.key()) || !livingIn(table, it.key()))
                continue;
            ask(it.key(), SIGTERM);
            going << it.key();
            longest = qMax(longest, it.value());
        }
    }
    QElapsedTimer timer;
    timer.start();
    while (!going.isEmpty()) {
        const QHash<pid_t, ProcessEntry> table = processTable();
        going.erase(std::remove_if(going.begin(), going.end(), [&table](pid_t pid) { return !livingIn(table, pid); }), going.end());
        if (going.isEmpty() || timer.elapsed() > longest)
            break;
        QThread::msleep(kRecheckMsecs);
    }
    for (const pid_t pid : going)
        ask(pid, SIGKILL);
}

void Descendants::endAll(int graceMsecs) const
{
    endWithOwnGrace(CleanUpGrace::current());
    // Each is asked once, also those started meanwhile: asking again could
    // break the clean-up of one that is going.
    QSet<pid_t> asked;
    QElapsedTimer timer;
    timer.start();
    while (signalLiving(SIGTERM, &asked) && timer.elapsed() <= graceMsecs)
        QThread::msleep(kRecheckMsecs);
    // The whole cgroup at once, however fast its members fork; the walk
    // then finds what went elsewhere.
    if (m_cgroup)
        m_cgroup->killMembers();
    timer.restart();
    while (signalLiving(SIGKILL, nullptr) && timer.elapsed() <= graceMsecs)
        QThread::msleep(kRecheckMsecs);
    // The killed leave the cgroup a moment after the walk stops seeing them.
    timer.restart();
    while (m_cgroup && !m_cgroup->removeWhenEmpty() && timer.elapsed() <= graceMsecs)
        QThread::msleep(kRecheckMsecs);
}
