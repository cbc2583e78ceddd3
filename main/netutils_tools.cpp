/*
 * Runs the NSS, Kerberos and FreeIPA command-line tools and reports each ending as a
 * CommandResult. modutil, certutil, kdestroy and ipa-certupdate go through runNetTool(), which
 * renumbers a failed start. kinit is driven directly through a QProcess: runKinit() drops the old
 * tickets, starts it and hands over the password, then waitForKinit() polls it, so that a demand
 * for a new password can end the run early.
 */
#include "netutils.h"

#include "busy_events.h"
#include "commondata.h"
#include "logger.h"
#include "netutils_internal.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <cstring>

namespace {

const char kNssDatabase[] = "/etc/pki/nssdb";
const char kIpaCertupdatePath[] = "/usr/sbin/ipa-certupdate";
const char kPasswordExpiredText[] = "Password expired";

// Keeps -1 free for runKinit's expired-password mark.
CommandResult toNetResult(CommandResult result)
{
    if (result.exitCode == CommandResult::FailedToStart)
        result.exitCode = NetToolCode::NotStarted;
    return result;
}

CommandResult runNetTool(const QString& program, const QStringList& arguments, const QByteArray& input = QByteArray())
{
    return toNetResult(runCommand(program, arguments, input));
}

// Cuts the output at its first NUL byte, if there is one.
QString outputText(const QByteArray& bytes)
{
    return QString::fromUtf8(bytes.constData(), static_cast<int>(qstrnlen(bytes.constData(), static_cast<uint>(bytes.size()))));
}

// Asks the process to end, then kills it if it is still there after 3 seconds; the caller can be
// blocked for up to about 6 seconds.
void stopProcess(QProcess& process)
{
    constexpr int kKillGraceMsecs = 3000;
    process.terminate();
    if (!process.waitForFinished(kKillGraceMsecs)) {
        process.kill();
        process.waitForFinished(kKillGraceMsecs);
    }
}

// Drains what is still unread in both channels. Standard error is added here for the first time,
// after all of standard output.
CommandResult kinitResult(int exitCode, QByteArray collected, QProcess& process)
{
    collected += process.readAllStandardOutput();
    collected += process.readAllStandardError();
    return { exitCode, outputText(collected) };
}

// Polls kinit, collecting its output, until it ends, asks for a new
// password, or outlives the command time-out.
CommandResult waitForKinit(QProcess& process)
{
    QByteArray collected;
    QElapsedTimer timer;
    timer.start();
    while (process.state() != QProcess::NotRunning) {
        process.waitForFinished(kProcessPollMsecs);
        collected += process.readAllStandardOutput();
        // Searching the whole collection, not just the newest piece, finds the text even when it
        // arrives split between two polls.
        if (collected.contains(kPasswordExpiredText)) {
            log(LogWarning, NetUtils::tr("Вызов kinit требует смены пароля пользователя. %1").arg(outputText(collected)));
            stopProcess(process);
            return kinitResult(NetToolCode::PasswordExpired, collected, process);
        }
        // Checked before the time-out, so a kinit that ended during this poll keeps its own exit
        // code even if the time has just run out.
        if (process.state() == QProcess::NotRunning)
            break;
        if (timer.elapsed() > GlobalVals::instance()->processTimeoutMsecs()) {
            log(LogWarning, NetUtils::tr("Превышено время выполнения команды %1 %2 [Ошибка]")
                                .arg(process.program(), process.arguments().join(QLatin1Char(' '))));
            stopProcess(process);
            return kinitResult(CommandResult::TimedOut, collected, process);
        }
        processEventsWhileBusy();
    }
    // QProcess's exit code means something only after a normal exit, hence Crashed otherwise.
    CommandResult result = kinitResult(process.exitStatus() == QProcess::NormalExit ? process.exitCode() : CommandResult::Crashed,
                                       collected, process);
    // kinit may have printed the request for a new password and given up at
    // the end of its input before the last poll.
    if (result.output.contains(QLatin1String(kPasswordExpiredText)))
        result.exitCode = NetToolCode::PasswordExpired;
    return result;
}

} // namespace

CommandResult runModutil(const QStringList& arguments)
{
    // The newline answers modutil's request to confirm the change.
    return runNetTool(QStringLiteral("modutil"), QStringList { QStringLiteral("-dbdir"), QLatin1String(kNssDatabase) } + arguments,
                      QByteArrayLiteral("\n"));
}

// Unlike runModutil(), this adds no database option: the arguments must name the database
// themselves.
CommandResult runCertutil(const QStringList& arguments)
{
    return runNetTool(QStringLiteral("certutil"), arguments);
}

CommandResult runKdestroy()
{
    return runNetTool(QStringLiteral("kdestroy"), { QStringLiteral("-A") });
}

CommandResult runIpaCertupdate()
{
    QString program = QStandardPaths::findExecutable(QStringLiteral("ipa-certupdate"));
    // /usr/sbin is often not on an ordinary user's PATH, so the fixed path is the fallback.
    if (program.isEmpty())
        program = QLatin1String(kIpaCertupdatePath);
    return runNetTool(program, {});
}

CommandResult runKinit(const QString& userName, const QString& password)
{
    // Runs before the name is checked, so the old tickets are dropped even when the name is then
    // refused. Its result is ignored.
    runKdestroy();
    if (looksLikeOption(userName)) {
        const QString text = NetUtils::tr("Недопустимое имя пользователя для kinit: '%1'").arg(userName);
        log(LogWarning, text);
        return { NetToolCode::Refused, text };
    }
    QProcess process;
    process.start(QStringLiteral("kinit"), { userName }, QIODevice::ReadWrite);
    if (!process.waitForStarted(kProcessStartTimeoutMsecs))
        return { NetToolCode::NotStarted, process.errorString() };
    // The newline ends the password line kinit reads. The buffer is overwritten only once write()
    // has queued the bytes.
    QByteArray input = password.toUtf8() + '\n';
    process.write(input);
    input.fill('\0');
    // kinit meets the end of its input at any further question (a new
    // password, say) instead of waiting for an answer that never comes.
    process.closeWriteChannel();
    return waitForKinit(process);
}
