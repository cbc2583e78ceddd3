#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QEventLoop;

// A child run as the leader of a process group of its own, so that it and
// everything it starts can be ended together, and whose output is kept only
// as a bounded tail of each stream: a script printing without end must not
// cost memory. The group is ended when the object goes, so no child outlives
// the client however the client's run ends.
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

    // Starts program (no shell) in workingDirectory (empty: ours), writes
    // input and closes the child's standard input, and waits with the event
    // loop running until it ends, finishMsecs pass, or stop() is called.
    Outcome run(const QString& program, const QStringList& arguments, const QByteArray& input,
                const QString& workingDirectory, int finishMsecs);
    // Ends a run in progress: the group is ended and run() returns Stopped.
    void stop();

    int exitCode() const { return m_process->exitCode(); }
    QString errorString() const { return m_process->errorString(); }
    QByteArray standardOutputTail() const { return m_stdout; }
    QByteArray standardErrorTail() const { return m_stderr; }

private:
    class Child;

    void takeOutput();
    void endGroup();

    std::function<void(const QByteArray&)> m_onOutput;
    QByteArray m_stdout;
    QByteArray m_stderr;
    std::unique_ptr<QProcess> m_process;
    QEventLoop* m_waiting = nullptr; // the loop run() waits in, while it does
    bool m_stopRequested = false;
};
