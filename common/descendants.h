#pragma once

#include <QHash>
#include <QSet>

#include <memory>

#include <sys/types.h>

class OwnCgroup;

// The processes our children start, however far they go from them. A
// daemon that an install script starts with setsid leaves the script's
// process group and session, so ending the group misses it; but a process
// that is the subreaper of its descendants gets them back as its own
// children when their parents go, and can end them. No privilege is needed.
class Descendants
{
public:
    enum class Containment {
        WalkOnly,  // the descendants are found by walking /proc
        OwnCgroup, // and, where the kernel allows, kept in a cgroup of ours (see OwnCgroup)
    };

    // Makes this process the subreaper of its descendants and notes the
    // children it has now: those, with what they start, are not ours to end.
    explicit Descendants(Containment containment = Containment::WalkOnly);
    ~Descendants();
    Descendants(const Descendants&) = delete;
    Descendants& operator=(const Descendants&) = delete;

    // Kills every descendant that came since, as they come back to us, and
    // reaps those that are ours, until none is left or the grace passes.
    // leader is reaped by its owner, never here.
    void killAll(pid_t leader, int graceMsecs) const;

    // For a process about to end. The children with a clean-up of their own
    // (see CleanUpGrace) are asked first and given their time; then every
    // descendant that came since is asked to end, as ending a group does,
    // and given graceMsecs; then those left are killed (the whole cgroup at
    // once where there is one) until none lives or the grace passes again.
    // Each pass goes on while it finds a living descendant or an ended
    // orphan to reap, since a descendant that forks and ends again and again
    // shows only as ended ones to a single look. The children this process
    // forked itself are left to their owners to reap.
    void endAll(int graceMsecs) const;
    // For a process that still has work of its own to finish: the
    // descendants living now (not those started meanwhile, which that work
    // may need) are asked to end, given graceMsecs, then killed, given as
    // long again. This process stays in its cgroup, so what it starts next
    // is kept there and ended by endAll().
    void endCommands(int graceMsecs) const;

    // Reaps the ended children that came back to us from a descendant that
    // went: nobody else waits for them, and each would stay a zombie until
    // we exit. Looks at our own children alone, not the whole process
    // table: it runs at start and on every SIGCHLD. False when there was
    // none.
    bool reapOrphans() const;

    // Whether the descendants are kept in a cgroup of ours.
    bool hasOwnCgroup() const { return m_cgroup != nullptr; }

private:
    // Sends signalNumber (and SIGCONT, so that a stopped one takes it) to
    // every living descendant not in done, adding them there, and reaps the
    // ended orphans; false when none lives and none was reaped.
    bool signalLiving(int signalNumber, QSet<pid_t>* done) const;
    // Asks the given children to end and waits, up to the longest of their
    // graces, for them to go; kills those that outlive their own.
    void endWithOwnGrace(const QHash<pid_t, int>& graces) const;

    QSet<pid_t> m_spared;
    std::unique_ptr<OwnCgroup> m_cgroup;
};
