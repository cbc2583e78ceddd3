#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>
#include <sys/types.h>
#include <memory>

class Descendants;
class GroupLeaderProcess;
class QEventLoop;

// A child run as a GroupLeaderProcess, so that it and everything it starts
// can be ended together, and whose output is kept only as a bounded tail of
// each stream: a script printing without end must not cost memory. The group is ended when the object goes, so no child outlives
// the client however the client's run ends; so is whatever the child started
// that left the group (see Descendants).
class GroupProcess
{
public:
    // Bytes kept from the end of each output stream.
    static constexpr int kOutputTailBytes = 64 * 1024;
    // How long the group has between the request to end and being killed.
    static constexpr int kEndGraceMsecs = 3000;

    enum class Outcome { Finished, FailedToStart, Crashed, TimedOut, Stopped };

    GroupProcess();
    ~GroupProcess();
    GroupProcess(const GroupProcess&) = delete;
    GroupProcess& operator=(const GroupProcess&) = delete;

    // Called with each piece of standard output as it comes, before the tail
    // is cut (for callers that read the output as a stream).
    void setOutputHandler(std::function<void(const QByteArray&)> handler) { m_onOutput = std::move(handler); }
    // No file the child writes may grow beyond bytes: a write past it fails
    // ("File too large") instead of going on.
    void setFileSizeLimit(qint64 bytes);

    // Starts program (no shell) in workingDirectory (empty: ours), writes
    // input and closes the child's standard input, and waits with the event
    // loop running until it ends, finishMsecs pass, or stop() is called.
    Outcome run(const QString& program, const QStringList& arguments, const QByteArray& input,
                const QString& workingDirectory, int finishMsecs);
    // Ends a run in progress: the group is ended and run() returns Stopped.
    void stop();

    int exitCode() const;
    QString errorString() const;
    QByteArray standardOutputTail() const { return m_stdout; }
    QByteArray standardErrorTail() const { return m_stderr; }

private:
    void takeOutput();
    void endGroup();

    std::function<void(const QByteArray&)> m_onOutput;
    QByteArray m_stdout;
    QByteArray m_stderr;
    std::unique_ptr<GroupLeaderProcess> m_process;
    std::unique_ptr<Descendants> m_descendants; // while a child may run
    pid_t m_leader = 0;                // the group, once started
    QEventLoop* m_waiting = nullptr; // the loop run() waits in, while it does
    bool m_stopRequested = false;
};
