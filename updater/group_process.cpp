/*
 * Runs one child program to its end, a time limit or a stop request, and reports which of these
 * happened. run() starts the child, feeds it its input and then waits in a local event loop,
 * during which takeOutput() drains both streams into bounded tails. stop() only sets a flag and
 * quits that loop; run() itself then ends the group and picks the outcome.
 */
#include "group_process.h"

#include "descendants.h"
#include "group_leader_process.h"
#include "process_runner.h"

#include <QEventLoop>
#include <QTimer>

namespace {

void keepTail(QByteArray& tail, const QByteArray& more)
{
    tail.append(more);
    // Cuts from the front: a tail of 65000 bytes given 1000 more is 66000, so the oldest 464 go
    // and 65536 stay.
    if (tail.size() > GroupProcess::kOutputTailBytes)
        tail.remove(0, tail.size() - GroupProcess::kOutputTailBytes);
}

} // namespace

GroupProcess::GroupProcess() : m_process(std::make_unique<GroupLeaderProcess>())
{
    QObject::connect(m_process.get(), &QProcess::readyReadStandardOutput, [this] { takeOutput(); });
    QObject::connect(m_process.get(), &QProcess::readyReadStandardError, [this] { takeOutput(); });
}

GroupProcess::~GroupProcess()
{
    // A run that ended by itself leaves alone what it started on purpose.
    if (m_process->state() != QProcess::NotRunning)
        endGroup();
}

int GroupProcess::exitCode() const
{
    return m_process->exitCode();
}

QString GroupProcess::errorString() const
{
    return m_process->errorString();
}

void GroupProcess::setFileSizeLimit(qint64 bytes)
{
    m_process->setFileSizeLimit(bytes);
}

GroupProcess::Outcome GroupProcess::run(const QString& program, const QStringList& arguments, const QByteArray& input,
                                        const QString& workingDirectory, int finishMsecs)
{
    if (!workingDirectory.isEmpty())
        m_process->setWorkingDirectory(workingDirectory);
    m_descendants = std::make_unique<Descendants>();
    m_process->start(program, arguments, QIODevice::ReadWrite);
    if (!m_process->waitForStarted(kProcessStartTimeoutMsecs))
        return Outcome::FailedToStart;
    // Kept now because QProcess reports 0 once the child has ended, while endGroup() may still
    // need the id then.
    m_leader = pid_t(m_process->processId());
    if (!input.isEmpty())
        m_process->write(input);
    // The channel closes once the pending input is written, so a child reading to the end of its
    // input does not hang.
    m_process->closeWriteChannel();

    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(m_process.get(), QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), &loop,
                     &QEventLoop::quit);
    limit.start(finishMsecs);
    m_waiting = &loop;
    // A stop or an exit that came before this point would find no loop to quit, and the wait would
    // last the whole limit.
    if (!m_stopRequested && m_process->state() != QProcess::NotRunning)
        loop.exec();
    m_waiting = nullptr;
    // Picks up what is still unread, so the tails are up to date before the outcome is returned.
    takeOutput();

    if (m_process->state() != QProcess::NotRunning) {
        endGroup();
        return m_stopRequested ? Outcome::Stopped : Outcome::TimedOut;
    }
    if (m_stopRequested) {
        // The leader went by itself, perhaps leaving some of its own.
        endGroup();
        return Outcome::Stopped;
    }
    return m_process->exitStatus() == QProcess::NormalExit ? Outcome::Finished : Outcome::Crashed;
}

void GroupProcess::stop()
{
    // Stays set, so a stop that comes before run() still makes it return Stopped once the child
    // has started.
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
    m_process->endGroup(kEndGraceMsecs);
    // Nor may what left the group, or was left behind by a leader that went
    // by itself: it all comes back to us as its parents go.
    if (m_descendants)
        m_descendants->killAll(m_leader, kEndGraceMsecs);
    m_descendants.reset();
}
