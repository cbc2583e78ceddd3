#pragma once

#include "owned_fd.h"

#include <QSet>

#include <sys/types.h>

// The children this process started itself, as opposed to those that came
// back to it as the subreaper of its descendants. Whoever starts a child
// waits for it: reaping such a child anywhere else would rob its owner of
// the exit status. Two kinds are told apart:
// - a child made with fork() reports its own pid through a pipe right after
//   the fork, before it can end, so a look at the pipe after seeing a child
//   ended always knows whether it is one of ours;
// - QProcess on Linux clones its children with a pidfd, which runs no fork
//   handlers, and waits for them through that pidfd; it holds the pidfd
//   from the clone until it has reaped the child, so a child one of our
//   pidfds refers to is one of ours.
// Children made by posix_spawn or vfork are neither; this program makes
// none. Used from one thread.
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
    // Reaps pid, an ended child of ours by the process table, unless one of
    // ours started it (see above); true when it reaped it.
    bool reapIfAdopted(pid_t pid) const;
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
