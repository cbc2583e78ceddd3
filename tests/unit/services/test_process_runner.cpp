/*
 * Runs real programs through the process runner and checks how each way of ending is reported:
 * success, a non-zero code, a failed start, a crash or a time-out. The time-out is one value in
 * the GlobalVals singleton, so a test that needs another sets it through a scoped object that puts
 * the default back. Log checks need the SyslogCapture to exist before the command runs. On a
 * time-out runProcessAndWait leaves the child to its caller, while runProgram ends the child and
 * what it started.
 */
#include "global_vals.h"
#include "process_runner.h"
#include "process_watch.h"
#include "syslog_capture.h"

#include "test_files.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// Keeps the session time-out short for one test and restores it.
class ShortTimeout
{
public:
    // Applies to the whole process from here on, so commands run earlier in the same test still
    // had the default limit.
    explicit ShortTimeout(int msecs) { GlobalVals::instance()->setProcessTimeoutMsecs(msecs); }
    // Restores the default and not the value found at construction, so a nested instance would
    // also end the effect of the outer one.
    ~ShortTimeout() { GlobalVals::instance()->setProcessTimeoutMsecs(GlobalVals::kDefaultProcessTimeoutMsecs); }
};


TEST(RunProcessAndWait, OutcomesAreToldHonestly)
{
    struct Case { QString program; QStringList args; bool success; int exitCode; };
    const Case cases[] = {
        { QStringLiteral("true"), {}, true, 0 },
        { QStringLiteral("sh"), { QStringLiteral("-c"), QStringLiteral("exit 3") }, false, 3 },
        { QStringLiteral("/nonexistent/program"), {}, false, -1 },
        { QStringLiteral("sh"), { QStringLiteral("-c"), QStringLiteral("kill -9 $$") }, false, -1 },
    };
    for (const Case& c : cases) {
        QProcess process;
        process.setProgram(c.program);
        process.setArguments(c.args);
        runProcessAndWait(&process);
        EXPECT_EQ(processSucceeded(process), c.success) << qPrintable(c.program) << " " << qPrintable(c.args.join(' '));
        // A negative expected code skips this comparison: a program that never started or was
        // killed by a signal has no exit code of its own to compare.
        if (c.exitCode >= 0) {
            EXPECT_EQ(process.exitCode(), c.exitCode) << qPrintable(c.args.join(' '));
        }
    }
}

TEST(RunProcessAndWait, ProgramWithoutArgumentsIsACommandLine)
{
    QProcess process;
    // No arguments are set, so the runner has to split the string itself. The double quotes keep
    // the script together as one argument after -c, and the single quotes inside it are left for
    // the shell.
    process.setProgram(QStringLiteral("sh -c \"echo 'two words'\""));
    runProcessAndWait(&process);
    EXPECT_TRUE(processSucceeded(process));
    EXPECT_EQ(process.readAllStandardOutput(), QByteArray("two words\n"));
}

TEST(RunProcessAndWait, TimeoutLeavesProcessRunningAndLogs)
{
    const ShortTimeout timeout(200);
    SyslogCapture capture;
    QProcess process;
    process.setProgram(QStringLiteral("sleep"));
    process.setArguments({ QStringLiteral("10") });
    QElapsedTimer timer;
    timer.start();
    runProcessAndWait(&process);
    // Far below the ten seconds of the sleep, so an early return can only come from the 200 ms
    // limit and not from the child's own end.
    EXPECT_LT(timer.elapsed(), 3000);
    EXPECT_EQ(process.state(), QProcess::Running);
    EXPECT_FALSE(processSucceeded(process));
    EXPECT_TRUE(allRecords(capture).contains("[WARN]: Превышено время выполнения команды sleep 10 [Ошибка]")) << allRecords(capture).constData();
    // The wait gave up without ending the child, so the test ends and reaps it before the QProcess
    // goes out of scope.
    process.kill();
    process.waitForFinished();
}

TEST(WaitProcessFinished, TimeoutTerminates)
{
    const ShortTimeout timeout(200);
    QProcess process;
    process.start(QStringLiteral("sleep"), { QStringLiteral("10") });
    ASSERT_TRUE(process.waitForStarted());
    waitProcessFinished(&process);
    EXPECT_TRUE(process.waitForFinished(30000));
    // This tells a terminated child from one that slept to its end: sleep would finish by itself
    // within the 30 s wait, but then with code 0 and counted as a success.
    EXPECT_FALSE(processSucceeded(process));
}

TEST(RunProcessAndWait, EventsAreProcessedWhileWaiting)
{
    bool fired = false;
    // A single-shot timer fires only from this thread's event loop, so the flag can be set only if
    // the runner keeps that loop turning during the half-second sleep.
    QTimer::singleShot(50, [&fired] { fired = true; });
    QProcess process;
    process.setProgram(QStringLiteral("sleep"));
    process.setArguments({ QStringLiteral("0.5") });
    runProcessAndWait(&process);
    EXPECT_TRUE(processSucceeded(process));
    EXPECT_TRUE(fired);
}

TEST(RunCommand, ResultCodesNeverZeroOnFailure)
{
    const CommandResult ok = runCommand(QStringLiteral("sh"), { QStringLiteral("-c"), QStringLiteral("echo out; echo err >&2") });
    EXPECT_TRUE(ok.succeeded());
    EXPECT_EQ(ok.output, QStringLiteral("out\nerr\n"));

    const CommandResult failed = runCommand(QStringLiteral("sh"), { QStringLiteral("-c"), QStringLiteral("exit 5") });
    EXPECT_EQ(failed.exitCode, 5);

    const CommandResult missing = runCommand(QStringLiteral("/nonexistent/program"), {});
    EXPECT_EQ(missing.exitCode, CommandResult::FailedToStart);
    EXPECT_FALSE(missing.output.isEmpty());

    const CommandResult crashed = runCommand(QStringLiteral("sh"), { QStringLiteral("-c"), QStringLiteral("kill -9 $$") });
    EXPECT_EQ(crashed.exitCode, CommandResult::Crashed);

    // Created only now, so that the commands above are not cut at 200 ms on a busy machine.
    const ShortTimeout timeout(200);
    QElapsedTimer timer;
    timer.start();
    const CommandResult slow = runCommand(QStringLiteral("sleep"), { QStringLiteral("10") });
    EXPECT_EQ(slow.exitCode, CommandResult::TimedOut);
    EXPECT_LT(timer.elapsed(), 5000);
}

// The password must reach the child on standard input only: not in its
// command line (which any user can read in /proc) and not in the log, even
// when the command times out and its command line is logged.
TEST(RunCommand, SecretsGoOnStandardInputOnly)
{
    const QByteArray secret("S3cr3t-pass'word");
    SyslogCapture capture;
    // The script prints its own command line with the NULs turned into blanks, then a newline,
    // then whatever stands on standard input. cat ends only at end of input, so the runner also
    // has to close the channel after writing.
    const ProcessResult seen = runProgram(QStringLiteral("sh"),
        { QStringLiteral("-c"), QStringLiteral("tr '\\0' ' ' < /proc/$$/cmdline; echo; cat") }, secret + '\n');
    ASSERT_TRUE(seen.succeeded());
    const QList<QByteArray> lines = seen.standardOutput.split('\n');
    ASSERT_GE(lines.size(), 2);
    EXPECT_FALSE(lines.at(0).contains(secret)) << lines.at(0).constData();
    // Shows that the line really is the command line; without this, an empty line would pass the
    // check above.
    EXPECT_TRUE(lines.at(0).contains("sh -c tr ")) << lines.at(0).constData();
    EXPECT_EQ(lines.at(1), secret);

    const ShortTimeout timeout(200);
    // The shell takes the secret in with read before it sleeps, so the time-out strikes a command
    // that already holds it.
    const CommandResult slow = runCommand(QStringLiteral("sh"), { QStringLiteral("-c"), QStringLiteral("read x; sleep 10") }, secret + '\n');
    EXPECT_EQ(slow.exitCode, CommandResult::TimedOut);
    const QByteArray records = allRecords(capture);
    EXPECT_TRUE(records.contains("Превышено время выполнения команды sh")) << records.constData();
    EXPECT_FALSE(records.contains(secret));
    EXPECT_FALSE(slow.output.contains(QString::fromUtf8(secret)));
}

// The ids a script noted, one a line.
QList<qint64> notedIds(const QString& path)
{
    QList<qint64> ids;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : file.readAll().split('\n')) {
            // The text after the last newline is an empty piece, which would otherwise be counted
            // as the id 0.
            if (!line.isEmpty())
                ids << line.toLongLong();
        }
    }
    // A file that does not exist yet gives an empty list, so the list can be polled before the
    // script has written anything.
    return ids;
}

// A command that times out ends whole: the other command of its pipeline,
// what it started in the background and a member that ignores the request to
// end do not outlive it. The time-out comes once all three have noted their
// ids, through the session time-out that the runner reads as it waits.
TEST(RunProgram, ATimedOutCommandEndsWithEverythingItStarted)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString ids = dir.filePath(QStringLiteral("ids"));
    // BASHPID and not $$, which keeps the main shell's id inside a subshell. The exec that follows
    // keeps the id, so the noted number is that of the sleep itself.
    const QString note = QStringLiteral("echo $BASHPID >>%1").arg(shellQuote(ids));
    const QString script = QStringLiteral("(%1; exec sleep 100) | (%1; exec sleep 100) &\n"
                                          "(trap '' TERM; %1; exec sleep 100) &\n"
                                          "wait\n")
                               .arg(note);
    const ShortTimeout timeout(600000);
    QElapsedTimer waited;
    waited.start();
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        // If fewer than three ids appear, the time-out is still forced after 30 s, and the size
        // check below fails instead of the test hanging.
        if (notedIds(ids).size() >= 3 || waited.elapsed() > 30000)
            GlobalVals::instance()->setProcessTimeoutMsecs(0);
    });
    watch.start(20);

    const ProcessResult result = runProgram(QStringLiteral("bash"), { QStringLiteral("-c"), script });
    EXPECT_EQ(result.exitCode, CommandResult::TimedOut);
    const QList<qint64> pids = notedIds(ids);
    ASSERT_EQ(pids.size(), 3);
    EXPECT_EQ(processesOutlivingTheWait(pids), QList<qint64>()) << "members of the command outlived its time-out";
    killLeftovers(pids);
}

TEST(ShellQuote, ShellSeesTheValueIntact)
{
    const QStringList values {
        QStringLiteral("plain"), QStringLiteral(""), QStringLiteral("it's"), QStringLiteral("a b\tc"),
        QStringLiteral("$(touch /tmp/dv-pwned)`id`;|&><*?~!#\\\"'"), QStringLiteral("пользователь@ДОМЕН.РФ"),
        QStringLiteral("-rf"), QStringLiteral("line\nbreak"),
    };
    for (const QString& value : values) {
        // printf %s adds no newline, so the output can be compared with the value as it is.
        const ProcessResult r = runProgram(QStringLiteral("bash"), { QStringLiteral("-c"), QStringLiteral("printf %s ") + shellQuote(value) });
        EXPECT_EQ(QString::fromUtf8(r.standardOutput), value) << qPrintable(value);
    }
    EXPECT_FALSE(QFile::exists(QStringLiteral("/tmp/dv-pwned")));
}

} // namespace
