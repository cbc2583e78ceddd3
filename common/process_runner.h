#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class QProcess;

// Waits that every runner uses: how long a child may take to start, and the
// polling step after which the caller's window is repainted (the user's input
// dropped while the run lasts, see busy_events.h).
constexpr int kProcessStartTimeoutMsecs = 30000;
constexpr int kProcessPollMsecs = 30;

// Starts a prepared process (a process without arguments has its program
// text split as a command line) and waits for it while the calling thread
// keeps its window painted, at most the session time-out. A process still
// running then is logged and left to the caller, who also reads exit status
// and output. Use processSucceeded() to judge the outcome.
void runProcessAndWait(QProcess* process);

// For a process its caller has started: waits as above; a process still
// running at the time-out is logged and asked to terminate.
void waitProcessFinished(QProcess* process);

// QProcess reports exit code 0 both for a program that never started and for
// one that is still running, so the exit code alone never means success.
// True only for a process that started, is no longer running, exited
// normally and returned 0.
bool processSucceeded(const QProcess& process);

// The result of a tool run: exitCode, then standard output followed by the
// standard error output. A program that could not start, crashed or timed
// out never gives 0: it gives one of the codes below, and output carries
// the reason.
struct CommandResult {
    static constexpr int FailedToStart = -1;
    static constexpr int Crashed = -2;
    static constexpr int TimedOut = -3;

    int exitCode = FailedToStart;
    QString output;

    bool succeeded() const { return exitCode == 0; }
};

// The whole story of one run, for callers that need the two streams apart.
struct ProcessResult {
    int exitCode = CommandResult::FailedToStart;
    QByteArray standardOutput;
    QByteArray standardError;
    QString errorText;  // why the run failed before an exit code, or empty

    bool succeeded() const { return exitCode == 0; }
    CommandResult toCommandResult() const;
};

// Runs program with an argument list (no shell), writes input to its
// standard input and closes it, and waits as waitProcessFinished() does. The
// child runs as a GroupLeaderProcess: when it outlives the time-out, it and
// everything it started are terminated, then killed. Secrets such as
// passwords belong in input: it is never logged and never reaches the
// command line.
ProcessResult runProgram(const QString& program, const QStringList& arguments, const QByteArray& input = QByteArray());
// The same with a time-out of the caller's (negative: the session's) and a
// working directory (empty: the caller's).
struct RunLimits {
    int finishTimeoutMsecs = -1;
    QString workingDirectory;
};
ProcessResult runProgram(const QString& program, const QStringList& arguments, const QByteArray& input,
                         const RunLimits& limits);
CommandResult runCommand(const QString& program, const QStringList& arguments, const QByteArray& input = QByteArray());

// Single-quotes a value for a POSIX shell command line: the shell sees
// exactly the value, whatever characters it holds.
QString shellQuote(const QString& value);
