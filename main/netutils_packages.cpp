#include "netutils.h"

#include "busy_events.h"
#include "commondata.h"
#include "logger.h"
#include "marked_step.h"
#include "netutils_internal.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <cstdlib>
#include <unistd.h>

namespace {

QString missingOf(const QStringList& packages)
{
    QString missing;
    for (const QString& package : packages) {
        if (!isPackageInstalled(package))
            missing += package + QLatin1Char('\n');
    }
    return missing;
}

// A Debian or RPM package name: nothing a package tool would read as an
// option, and nothing a shell would read at all.
bool isPackageName(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^[a-z0-9][a-z0-9+.-]*$"));
    return pattern.match(name).hasMatch();
}

// A private result file, so no other user can plant or read it in /tmp.
QString createResultFile()
{
    QByteArray name = QDir::tempPath().toLocal8Bit() + "/dvInstallPacketsErrorXXXXXX";
    const int fd = mkstemp(name.data());
    if (fd < 0)
        return QString();
    ::close(fd);
    return QString::fromLocal8Bit(name);
}

struct TerminalCommand {
    QString program;
    QStringList arguments;
};

TerminalCommand terminalCommand(GlobalVals::OS_Types os, const QString& packages, const QString& resultFile)
{
    const QString tool = os == GlobalVals::RedOS ? QStringLiteral("yum") : QStringLiteral("apt-get");
    const QString script = QStringLiteral("%1 install -y %2 2>> %3 ; echo $? >> %3")
                               .arg(tool, packages, shellQuote(resultFile));
    switch (os) {
    case GlobalVals::Astra:
        return { QStringLiteral("fly-term"), { QStringLiteral("-e"), QStringLiteral("bash"), QStringLiteral("-c"), script } };
    case GlobalVals::Alt:
    case GlobalVals::Ubuntu:
    case GlobalVals::RedOS:
        // mate-terminal splits its -e text as a shell would.
        return { QStringLiteral("mate-terminal"), { QStringLiteral("-e"), QStringLiteral("bash -c ") + shellQuote(script) } };
    default:
        return {};
    }
}

// The installer's last line is its exit status; stderr lines come before.
bool resultComplete(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray content = file.readAll();
    if (!content.endsWith('\n'))
        return false;
    const QList<QByteArray> lines = content.trimmed().split('\n');
    bool isNumber = false;
    lines.last().trimmed().toInt(&isNumber);
    return isNumber;
}

// Terminals may hand the command to a running instance and return at once,
// so the result file, not the terminal, tells when the installer is done.
void waitForResult(QProcess& terminal, const QString& resultFile)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() <= GlobalVals::instance()->processTimeoutMsecs()) {
        terminal.waitForFinished(kProcessPollMsecs);
        if (resultComplete(resultFile))
            return;
        const bool terminalFailed = terminal.state() == QProcess::NotRunning && !processSucceeded(terminal);
        if (terminalFailed)
            return;
        processEventsWhileBusy();
    }
    log(LogWarning, NetUtils::tr("Превышено время ожидания установки пакетов"));
}

int readInstallResult(const QString& resultFile)
{
    QFile file(resultFile);
    if (!file.exists() || file.size() == 0) {
        file.remove();
        return NoPackageInstallResult;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        log(LogError, NetUtils::tr("Не удалось открыть файл %1").arg(resultFile));
        return PackageInstallResultUnreadable;
    }
    const QString content = QString::fromLocal8Bit(file.readAll());
    file.close();
    file.remove();
    if (content.trimmed() == QLatin1String("0"))
        return PackagesInstalled;
    log(LogError, content);
    return PackageInstallerFailed;
}

} // namespace

QStringList freeRdpPackages(GlobalVals::OS_Types os)
{
    switch (os) {
    case GlobalVals::Astra:
    case GlobalVals::Ubuntu:
        return { QStringLiteral("libfreerdp-client2-2"), QStringLiteral("libfreerdp2-2"), QStringLiteral("freerdp2-x11") };
    case GlobalVals::RedOS:
        return { QStringLiteral("freerdp-libs"), QStringLiteral("freerdp") };
    case GlobalVals::Alt:
        return { QStringLiteral("freerdp") };
    default:
        return {};
    }
}

QStringList networkPackages(GlobalVals::OS_Types os, bool activeDirectory)
{
    const QString sssd = QStringLiteral("sssd");
    const QString sssdTools = QStringLiteral("sssd-tools");
    switch (os) {
    case GlobalVals::Alt:
        return { sssd, sssdTools, QStringLiteral("sssd-client"), QStringLiteral("nss-utils"), QStringLiteral("bind-utils"),
                 activeDirectory ? QStringLiteral("adcli") : QStringLiteral("freeipa-client") };
    case GlobalVals::RedOS:
        return { sssd, sssdTools, QStringLiteral("sssd-client"), QStringLiteral("nss-tools"), QStringLiteral("krb5-pkinit"),
                 QStringLiteral("bind-utils"), activeDirectory ? QStringLiteral("adcli") : QStringLiteral("ipa-client") };
    case GlobalVals::Astra:
    case GlobalVals::Ubuntu:
        // The set-up runs SSSD's InfoPipe responder, which the Debian family
        // packs apart from sssd: without it SSSD stops at its start.
        if (activeDirectory)
            return { sssd, sssdTools, QStringLiteral("sssd-dbus"), QStringLiteral("krb5-pkinit"), QStringLiteral("dnsutils"),
                     QStringLiteral("adcli") };
        return { sssd, sssdTools, QStringLiteral("sssd-dbus"), QStringLiteral("krb5-pkinit"), QStringLiteral("dnsutils"),
                 QStringLiteral("freeipa-client"), QStringLiteral("freeipa-admintools") };
    default:
        return {};
    }
}

QString missingFreeRdpPackages()
{
    return missingOf(freeRdpPackages(osType()));
}

QString missingNetworkPackages()
{
    return missingOf(networkPackages(osType(), GlobalVals::instance()->isAD()));
}

int installPackages(const QString& packages)
{
    static const QRegularExpression separators(QStringLiteral("[ \n]+"));
    const QStringList names = packages.split(separators, Qt::SkipEmptyParts);
    QStringList quoted;
    for (const QString& name : names) {
        if (!isPackageName(name)) {
            log(LogError, NetUtils::tr("Недопустимое имя пакета: '%1'").arg(name));
            return PackageInstallerFailed;
        }
        quoted << shellQuote(name);
    }

    const QString resultFile = createResultFile();
    if (resultFile.isEmpty()) {
        log(LogError, NetUtils::tr("Не удалось создать файл %1").arg(QDir::tempPath() + QStringLiteral("/dvInstallPacketsError")));
        return PackageInstallResultUnreadable;
    }
    const TerminalCommand command = terminalCommand(osType(), quoted.join(QLatin1Char(' ')), resultFile);
    if (command.program.isEmpty()) {
        QFile::remove(resultFile);
        return NoPackageInstallResult;
    }
    // An installer ended half way by the program's end leaves the package
    // manager's work interrupted: once the program is ending, none starts.
    MarkedStep::admitCommand(command.program);
    QProcess terminal;
    terminal.start(command.program, command.arguments, QIODevice::ReadWrite);
    if (terminal.waitForStarted(kProcessStartTimeoutMsecs)) {
        // The installer gets nothing from us: an open pipe would only keep a
        // tool that reads its input waiting.
        terminal.closeWriteChannel();
        waitForResult(terminal, resultFile);
    } else {
        log(LogError, NetUtils::tr("Не удалось запустить %1: %2").arg(command.program, terminal.errorString()));
    }
    // A terminal that outlives the installer's answer (or the time-out) is
    // given a moment to close by itself before it is asked to.
    constexpr int kTerminalCloseMsecs = 3000;
    if (terminal.state() != QProcess::NotRunning && !terminal.waitForFinished(kTerminalCloseMsecs)) {
        terminal.terminate();
        terminal.waitForFinished(kTerminalCloseMsecs);
    }
    return readInstallResult(resultFile);
}
