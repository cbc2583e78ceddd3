#pragma once

#include <QProcess>

// A child started as the leader of a session, and so of a process group, of
// its own, so that everything it starts (the other commands of a pipeline, a
// tool a script runs) can be ended together with it: ending the child alone
// leaves its children running as orphans.
//
// A new session has no controlling terminal. A program that looks for one
// (to ask for a password, say) finds none at once and uses its standard
// streams, as it does when the wizard runs it, rather than being stopped for
// reading a terminal whose foreground group it is not in. Keys pressed in a
// terminal the configurator runs in (Ctrl+C) do not reach the child either:
// ending it is its owner's job, through endGroup() or the destructor, and,
// when a signal ends the program itself, TerminationGuard's.
class GroupLeaderProcess : public QProcess
{
public:
    explicit GroupLeaderProcess(QObject* parent = nullptr);
    // Ends the group, as endGroup() with the default grace, while it runs.
    ~GroupLeaderProcess() override;
    GroupLeaderProcess(const GroupLeaderProcess&) = delete;
    GroupLeaderProcess& operator=(const GroupLeaderProcess&) = delete;

    static constexpr int kDefaultGraceMsecs = 3000;

    // Asks every process of the group to end, gives the leader graceMsecs to
    // do so, then kills the group; members that ignored the request and
    // outlive the leader are killed too. Nothing happens when the child is
    // not running.
    void endGroup(int graceMsecs = kDefaultGraceMsecs);

    // For the children started from now on: no file the child or its group
    // writes may grow beyond bytes (0: no limit); a write past it fails
    // ("File too large") instead of going on.
    void setFileSizeLimit(qint64 bytes) { m_fileSizeLimit = bytes; }

protected:
    void setupChildProcess() override;

private:
    qint64 m_fileSizeLimit = 0;
};
