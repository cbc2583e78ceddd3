#include "forked_children.h"

#include "logger.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The write end, for the children; -1 while no record exists.
volatile sig_atomic_t g_reportEnd = -1;
// The process that keeps the record: a grandchild forked by a child (the
// middle process of QProcess::startDetached) is not its child.
volatile sig_atomic_t g_recorder = 0;
// Room for many reports between two looks.
constexpr int kPipeBytes = 1 << 20;

// Runs in the new child, which has one thread: only async-signal-safe calls.
extern "C" void reportForkedChild()
{
    if (g_reportEnd < 0 || ::getppid() != g_recorder)
        return;
    const pid_t self = ::getpid();
    [[maybe_unused]] const ssize_t ignored = ::write(g_reportEnd, &self, sizeof self);
}

int openReportPipe()
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) {
        log(LogWarning, QStringLiteral("Cannot tell our own children from adopted ones: %1; ended orphans stay until exit")
                            .arg(QString::fromLocal8Bit(std::strerror(errno))));
        return -1;
    }
    ::fcntl(ends[1], F_SETPIPE_SZ, kPipeBytes); // a smaller pipe still works
    g_recorder = ::getpid();
    g_reportEnd = ends[1];
    ::pthread_atfork(nullptr, nullptr, reportForkedChild);
    return ends[0];
}

// Whether a descriptor of this process other than except is a pidfd of the
// process that now has pid: once a process is reaped, the pidfds that still
// refer to it no longer name its pid.
bool heldByOurPidfd(pid_t pid, int except)
{
    const QByteArray wanted = "\nPid:\t" + QByteArray::number(pid) + '\n';
    const QStringList fds = QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : fds) {
        if (name.toInt() == except)
            continue;
        char target[64];
        const ssize_t length = ::readlink(qPrintable(QStringLiteral("/proc/self/fd/") + name), target, sizeof target);
        if (length <= 0 || QByteArray(target, int(length)) != "anon_inode:[pidfd]")
            continue;
        QFile info(QStringLiteral("/proc/self/fdinfo/") + name);
        if (info.open(QIODevice::ReadOnly) && info.readAll().contains(wanted))
            return true;
    }
    return false;
}

} // namespace

bool ForkedChildren::reapIfAdopted(pid_t pid) const
{
    if (forkedByUs(pid))
        return false;
    // A pidfd of our own pins the process that has the pid now: a child of
    // QProcess's that is reaped and whose pid goes to a new one meanwhile
    // can no longer be taken for the one looked at.
    const OwnedFd ours(int(::syscall(SYS_pidfd_open, pid, 0)));
    if (!ours.isOpen()) {
        // A kernel without pidfds: QProcess forks, and the record is whole.
        return errno == ENOSYS && ::waitpid(pid, nullptr, WNOHANG) > 0;
    }
    if (heldByOurPidfd(pid, ours.get()))
        return false;
    siginfo_t info{};
    return ::waitid(P_PIDFD, id_t(ours.get()), &info, WEXITED | WNOHANG) == 0 && info.si_pid != 0;
}

ForkedChildren& ForkedChildren::instance()
{
    static ForkedChildren record;
    return record;
}

ForkedChildren::ForkedChildren() : m_reports(openReportPipe()) {}

void ForkedChildren::takeReports()
{
    if (!m_reports.isOpen())
        return;
    pid_t pid = 0;
    while (::read(m_reports.get(), &pid, sizeof pid) == ssize_t(sizeof pid))
        m_pids.insert(pid);
}

void ForkedChildren::forgetGone(const QSet<pid_t>& known, const QSet<pid_t>& children)
{
    for (const pid_t pid : known) {
        if (!children.contains(pid))
            m_pids.remove(pid);
    }
}
