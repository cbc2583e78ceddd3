#pragma once

#include <QString>

#include <memory>

// A cgroup (version 2) of this process's own, made below the one it was
// started in, which every process it starts from then on joins, however
// far it goes from its parent: writing to its cgroup.kill kills them all at
// once, also one that forks while being killed, which a walk over /proc can
// miss. Only where the cgroup2 file system is mounted, shows the cgroup we
// were started in and is writable, and the kernel offers cgroup.kill (Linux
// 5.14 on); elsewhere create() gives nothing and the walk alone is used. Leftovers of earlier runs (a run ended
// by exit() does not remove its own) are removed once empty.
class OwnCgroup
{
public:
    // Moves this process into a new cgroup of its own; null when that cannot be.
    static std::unique_ptr<OwnCgroup> create();
    // The folder of our cgroup under a cgroup2 mount, from the text of
    // /proc/self/mountinfo and of /proc/self/cgroup; empty when no mount
    // shows it (none, or only mounts of another part of the tree, as a
    // container may have).
    static QString folderOf(const QByteArray& mountinfo, const QByteArray& procCgroup);
    // Moves this process back and removes the cgroup when nothing is left in it.
    ~OwnCgroup();
    OwnCgroup(const OwnCgroup&) = delete;
    OwnCgroup& operator=(const OwnCgroup&) = delete;

    // Moves this process back to the cgroup it came from, then kills every
    // process left in ours. False when the kernel refused.
    bool killMembers() const;
    // Removes the cgroup once its last member has gone; false while one lives.
    bool removeWhenEmpty() const;

private:
    // Only create() makes one, after the move has succeeded.
    class Made
    {
        friend class OwnCgroup;
        Made() = default;
    };

public:
    OwnCgroup(Made, const QString& parent, const QString& own);

private:
    bool leave() const;

    const QString m_parent;
    const QString m_own;
};
