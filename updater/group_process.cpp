#include "group_process.h"

#include "process_runner.h"

#include <QEventLoop>
#include <QTimer>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

// The child makes itself the leader of a new group between fork and exec,
// so that the group exists before the program can start anything.
class GroupProcess::Child : public QProcess
{
protected:
    void setupChildProcess() override { ::setpgid(0, 0); }
};

namespace {

void keepTail(QByteArray& tail, const QByteArray& more)
{
    tail.append(more);
    if (tail.size() > GroupProcess::kOutputTailBytes)
        tail.remove(0, tail.size() - GroupProcess::kOutputTailBytes);
}

} // namespace

GroupProcess::GroupProcess() : m_process(std::make_unique<Child>())
{
    QObject::connect(m_process.get(), &QProcess::readyReadStandardOutput, [this] { takeOutput(); });
    QObject::connect(m_process.get(), &QProcess::readyReadStandardError, [this] { takeOutput(); });
}

GroupProcess::~GroupProcess()
{
    endGroup();
}

GroupProcess::Outcome GroupProcess::run(const QString& program, const QStringList& arguments, const QByteArray& input,
                                        const QString& workingDirectory, int finishMsecs)
{
    if (!workingDirectory.isEmpty())
        m_process->setWorkingDirectory(workingDirectory);
    m_process->start(program, arguments, QIODevice::ReadWrite);
    if (!m_process->waitForStarted(kProcessStartTimeoutMsecs))
        return Outcome::FailedToStart;
    if (!input.isEmpty())
        m_process->write(input);
    m_process->closeWriteChannel();

    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(m_process.get(), QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), &loop,
                     &QEventLoop::quit);
    limit.start(finishMsecs);
    m_waiting = &loop;
    if (!m_stopRequested && m_process->state() != QProcess::NotRunning)
        loop.exec();
    m_waiting = nullptr;
    takeOutput();

    if (m_process->state() != QProcess::NotRunning) {
        endGroup();
        return m_stopRequested ? Outcome::Stopped : Outcome::TimedOut;
    }
    if (m_stopRequested)
        return Outcome::Stopped;
    return m_process->exitStatus() == QProcess::NormalExit ? Outcome::Finished : Outcome::Crashed;
}

void GroupProcess::stop()
{
    m_stopRequested = true;
    if (m_waiting)
        m_waiting->quit();
}

void GroupProcess::takeOutput()
{
    const QByteArray out = m_process->readAllStandardOutput();
    if (!out.isEmpty()) {
        if (m_onOutput)
            m_onOutput(out);
        keepTail(m_stdout, out);
    }
    keepTail(m_stderr, m_process->readAllStandardError());
}

void GroupProcess::endGroup()
{
    if (m_process->state() == QProcess::NotRunning)
        return;
    const pid_t group = pid_t(m_process->processId());
    // Whatever it prints from now on is not wanted, and must not pile up
    // while we wait for it to go.
    m_process->closeReadChannel(QProcess::StandardOutput);
    m_process->closeReadChannel(QProcess::StandardError);
    ::kill(-group, SIGTERM);
    if (!m_process->waitForFinished(kEndGraceMsecs)) {
        ::kill(-group, SIGKILL);
        m_process->waitForFinished(kEndGraceMsecs);
    }
    // Members that ignored the request outlive the leader; none may stay.
    ::kill(-group, SIGKILL);
}
