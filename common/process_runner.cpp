/*
 * Runs child processes and waits for them in short polling steps, handling events between steps so
 * the caller's window stays painted. Callers with a QProcess of their own use runProcessAndWait()
 * or waitProcessFinished() and then judge it with processSucceeded(). runProgram() builds its own
 * process, feeds it input and returns a ProcessResult, which toCommandResult() flattens for
 * runCommand(). Both paths share pollUntilFinished() and its time-out.
 */
#include "process_runner.h"

#include "busy_events.h"
#include "global_vals.h"
#include "group_leader_process.h"
#include "logger.h"
#include "marked_step.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

namespace {

constexpr int kKillGraceMsecs = 3000;

int timeoutMsecs()
{
    return GlobalVals::instance()->processTimeoutMsecs();
}

void logTimeout(const QProcess& process)
{
    log(LogWarning,
        QCoreApplication::translate("ProcessRunner", "Превышено время выполнения команды %1 %2 [Ошибка]")
            .arg(process.program(), process.arguments().join(QLatin1Char(' '))));
}

// Polls until the process ends or the time-out passes; true when it ended.
// A negative limit means the session time-out, read on every pass so that a
// new value applies at once.
bool pollUntilFinished(QProcess* process, int limitMsecs = -1)
{
    QElapsedTimer timer;
    timer.start();
    while (process->state() != QProcess::NotRunning) {
        process->waitForFinished(kProcessPollMsecs);
        // Tested before the clock, so a process that ends during the step that crosses the limit
        // still counts as finished.
        if (process->state() == QProcess::NotRunning)
            break;
        // The limit is checked once per step: with 100 ms and steps of about 30 ms, the wait gives
        // up near 120 ms.
        if (timer.elapsed() > (limitMsecs < 0 ? timeoutMsecs() : limitMsecs))
            return false;
        processEventsWhileBusy();
    }
    return true;
}

void startPrepared(QProcess* process)
{
    MarkedStep::admitCommand(process->program());
    // With no arguments, "ls -l /tmp" becomes program "ls" with "-l" and "/tmp". A path holding
    // spaces needs double quotes here, or it is cut apart.
    if (process->arguments().isEmpty()) {
        QStringList parts = QProcess::splitCommand(process->program());
        const QString program = parts.isEmpty() ? QString() : parts.takeFirst();
        process->start(program, parts, QIODevice::ReadWrite);
    } else {
        process->start(process->program(), process->arguments(), QIODevice::ReadWrite);
    }
    // The result is not needed: after a failed start the state is NotRunning, polling ends at once
    // and processSucceeded() sees the error.
    process->waitForStarted(kProcessStartTimeoutMsecs);
}

} // namespace

void runProcessAndWait(QProcess* process)
{
    startPrepared(process);
    if (!pollUntilFinished(process))
        logTimeout(*process);
}

void waitProcessFinished(QProcess* process)
{
    if (pollUntilFinished(process))
        return;
    logTimeout(*process);
    // Only a request: the function returns without waiting, so the process may still be running
    // afterwards.
    process->terminate();
}

bool processSucceeded(const QProcess& process)
{
    return process.state() == QProcess::NotRunning && process.error() != QProcess::FailedToStart
        && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

CommandResult ProcessResult::toCommandResult() const
{
    QByteArray bytes = standardOutput + standardError;
    // Text ends at the first NUL byte: "ab\0cd" gives "ab". A NUL in standard output therefore
    // also cuts off the standard error joined after it.
    bytes.truncate(static_cast<int>(qstrnlen(bytes.constData(), static_cast<uint>(bytes.size()))));
    CommandResult result;
    result.exitCode = exitCode;
    result.output = QString::fromUtf8(bytes);
    if (!errorText.isEmpty())
        result.output += (result.output.isEmpty() ? QString() : QStringLiteral("\n")) + errorText;
    return result;
}

ProcessResult runProgram(const QString& program, const QStringList& arguments, const QByteArray& input)
{
    return runProgram(program, arguments, input, RunLimits());
}

ProcessResult runProgram(const QString& program, const QStringList& arguments, const QByteArray& input,
                         const RunLimits& limits)
{
    ProcessResult result;
    // A command may be a pipeline or start helpers of its own: on a time-out
    // all of it ends, not only the program we started.
    MarkedStep::admitCommand(program);
    GroupLeaderProcess process;
    if (!limits.workingDirectory.isEmpty())
        process.setWorkingDirectory(limits.workingDirectory);
    process.start(program, arguments, QIODevice::ReadWrite);
    if (!process.waitForStarted(kProcessStartTimeoutMsecs)) {
        result.exitCode = CommandResult::FailedToStart;
        result.errorText = process.errorString();
        return result;
    }
    if (!input.isEmpty())
        process.write(input);
    // Takes effect once the pending input is written. A child that reads to end of file would
    // otherwise wait until the time-out.
    process.closeWriteChannel();

    const bool finished = pollUntilFinished(&process, limits.finishTimeoutMsecs);
    if (!finished) {
        logTimeout(process);
        process.endGroup(kKillGraceMsecs);
    }
    result.standardOutput = process.readAllStandardOutput();
    result.standardError = process.readAllStandardError();
    // Tested before the exit status, because a child killed by endGroup() would otherwise be
    // reported as Crashed.
    if (!finished) {
        result.exitCode = CommandResult::TimedOut;
        result.errorText = QCoreApplication::translate("ProcessRunner", "Превышено время выполнения команды %1").arg(program);
    } else if (process.exitStatus() != QProcess::NormalExit) {
        result.exitCode = CommandResult::Crashed;
        result.errorText = process.errorString();
    } else {
        result.exitCode = process.exitCode();
    }
    return result;
}

CommandResult runCommand(const QString& program, const QStringList& arguments, const QByteArray& input)
{
    return runProgram(program, arguments, input).toCommandResult();
}

QString shellQuote(const QString& value)
{
    QString quoted = value;
    // A single quote cannot be escaped inside single quotes, so the quoting is closed, an escaped
    // quote added and the quoting reopened: it's becomes 'it'\''s'.
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}
