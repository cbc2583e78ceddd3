#pragma once

#include "owned_fd.h"

#include <QSet>

#include <sys/types.h>

// The children this process started itself with fork(), as QProcess starts
// every command, as opposed to those that came back to it as the subreaper
// of its descendants. Whoever forks a child waits for it by its pid
// (QProcess from its SIGCHLD handler): reaping such a child anywhere else
// would rob its owner of the exit status. Each child reports its own pid
// through a pipe right after the fork, before it can end, so a look at the
// pipe after seeing a child ended always knows whether it is one of ours.
// Children made without fork() (posix_spawn, vfork) are not seen; this
// program makes none. Used from one thread.
class ForkedChildren
{
public:
    // The record of this process; the first call starts it, before any fork
    // that is to be told apart.
    static ForkedChildren& instance();

    ForkedChildren(const ForkedChildren&) = delete;
    ForkedChildren& operator=(const ForkedChildren&) = delete;

    // Takes in what the children reported since the last look. Call after
    // reading the process table, before deciding on what it shows.
    void takeReports();
    bool forkedByUs(pid_t pid) const { return m_pids.contains(pid); }
    // Forgets those of known that are no longer children of ours (their
    // owners reaped them): their pids may come back as someone else's.
    void forgetGone(const QSet<pid_t>& known, const QSet<pid_t>& children);
    QSet<pid_t> known() const { return m_pids; }
    // False when the record could not be started: no child can be told apart.
    bool isRecording() const { return m_reports.isOpen(); }

private:
    ForkedChildren();

    OwnedFd m_reports;
    QSet<pid_t> m_pids;
};
