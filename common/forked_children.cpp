#include "forked_children.h"

#include "logger.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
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

} // namespace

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
