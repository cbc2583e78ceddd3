#pragma once

#include <QSet>

#include <sys/types.h>

// The processes our children start, however far they go from them. A
// daemon that an install script starts with setsid leaves the script's
// process group and session, so ending the group misses it; but a process
// that is the subreaper of its descendants gets them back as its own
// children when their parents go, and can end them. No privilege is needed.
class Descendants
{
public:
    // Makes this process the subreaper of its descendants and notes the
    // children it has now: those, with what they start, are not ours to end.
    Descendants();

    // Kills every descendant that came since, as they come back to us, and
    // reaps those that are ours, until none is left or the grace passes.
    // leader is reaped by its owner, never here.
    void killAll(pid_t leader, int graceMsecs) const;

    // For a process about to end: asks every descendant that came since to
    // end, as ending a group does, gives them graceMsecs to go, then kills
    // those left until none lives or the grace passes again. Nothing is
    // reaped: the children's owners, or the system once we are gone, do it.
    void endAll(int graceMsecs) const;

private:
    // Sends signalNumber (and SIGCONT, so that a stopped one takes it) to
    // every living descendant not in done, adding them there; false when
    // none lives.
    bool signalLiving(int signalNumber, QSet<pid_t>* done) const;

    QSet<pid_t> m_spared;
};
