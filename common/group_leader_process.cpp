#include "group_leader_process.h"

#include <csignal>
#include <sys/resource.h>
#include <sys/types.h>
#include <unistd.h>

GroupLeaderProcess::GroupLeaderProcess(QObject* parent) : QProcess(parent)
{
}

GroupLeaderProcess::~GroupLeaderProcess()
{
    endGroup();
}

// Runs in the child between fork and exec, so the group exists, and the
// limit holds, before the program can start anything (only
// async-signal-safe calls here).
void GroupLeaderProcess::setupChildProcess()
{
    ::setsid();
    if (m_fileSizeLimit <= 0)
        return;
    const struct rlimit limit { rlim_t(m_fileSizeLimit), rlim_t(m_fileSizeLimit) };
    ::setrlimit(RLIMIT_FSIZE, &limit);
    // A write past the limit then fails with EFBIG, which the program
    // reports, instead of killing it without a word.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignore, nullptr);
}

void GroupLeaderProcess::endGroup(int graceMsecs)
{
    if (state() == QProcess::NotRunning)
        return;
    const pid_t group = static_cast<pid_t>(processId());
    // Whatever it prints from now on is not wanted, and must not fill a pipe
    // that a member blocks on while we wait for it to go.
    closeReadChannel(QProcess::StandardOutput);
    closeReadChannel(QProcess::StandardError);
    ::kill(-group, SIGTERM);
    // A member stopped by a signal would keep the request pending.
    ::kill(-group, SIGCONT);
    if (!waitForFinished(graceMsecs)) {
        ::kill(-group, SIGKILL);
        waitForFinished(graceMsecs);
    }
    ::kill(-group, SIGKILL);
}
