/*
 * Takes an update from the first question to the restart: the update client names the newest
 * version on the server, the installed program names its own, and the two are compared. If the
 * server's is newer and the administrator agrees, the client runs again to install it. Both client
 * runs sit behind a wait dialog that may return with the process still running; that state is how
 * a time-out is recognised, and endUpdateClient then ends the client. An invalid VersionNumber
 * stands for an answer that could not be had, and checkForUpdates stops at the first one.
 */
#include "update_check.h"

#include "clean_up_grace.h"
#include "display_mode.h"
#include "logger.h"
#include "process_runner.h"
#include "qzdrovak_config.h"
#include "waitrequestdialog.h"

#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>

#include <cstdlib>

namespace {

const char* const kUpdaterProgram = "/usr/sbin/qzdrovakupdater";
const char* const kRestartProgram = "/usr/sbin/qzdrovak";
constexpr int kOwnVersionMsecs = 30000;

// The update client writes UTF-8 on both streams, whatever the locale.
QString errorOutput(QProcess& process)
{
    QString text = QString::fromUtf8(process.readAllStandardError()).trimmed();
    // A program that never started has written nothing itself, so Qt's own reason is added; the
    // line break goes in only when there is text before it.
    if (process.error() == QProcess::FailedToStart)
        text += (text.isEmpty() ? QString() : QStringLiteral("\n")) + process.errorString();
    return text;
}

// Takes the bytes up to the first NUL, or all of them when there is none, with the scan bounded by
// the array's size. Latin-1 turns each byte into one character, so the digits and dots that
// lastVersionIn looks for come through whatever else the output holds.
QString standardOutputText(QProcess& process)
{
    const QByteArray bytes = process.readAllStandardOutput();
    return QString::fromLatin1(bytes.constData(), int(qstrnlen(bytes.constData(), uint(bytes.size()))));
}

bool startedAndStillRunning(const QProcess& process)
{
    return process.state() != QProcess::NotRunning;
}

// The latest version on the server, or an invalid one when the check failed
// (the administrator has been told) or the server has none for this system.
VersionNumber queryLatestVersion()
{
    QProcess query;
    query.setProgram(QLatin1String(kUpdaterProgram) + QLatin1String(" --get-last-version"));
    // Declared after the process it is given, so it is destroyed before it.
    const CleanUpGrace grace(query, kUpdateClientEndGraceMsecs);
    runProcessWithWaitDialog(nullptr, &query, QObject::tr("Проверка наличия обновления"));
    // Cut off by the time-out: no usable output, whatever it says as it ends.
    const bool timedOut = startedAndStillRunning(query);
    if (timedOut)
        endUpdateClient(query);
    // A time-out or a failed start skips the error box below: the output stays empty,
    // lastVersionIn finds nothing in it and the result is invalid.
    const bool ran = !timedOut && query.error() != QProcess::FailedToStart;
    if (ran && !processSucceeded(query)) {
        const QString error = errorOutput(query);
        const QString text = QObject::tr("Проверка наличия обновлений выполнена с ошибками:\n%1").arg(error);
        log(LogInfo, text);
        showCriticalMessage(QObject::tr("Проверка наличия обновления"), text, HiddenBoxLog::CallerLogs);
        return VersionNumber();
    }
    const QString output = ran ? standardOutputText(query) : QString();
    const VersionNumber latest = lastVersionIn(output);
    if (!latest.isValid()) {
        log(LogInfo, QObject::tr("На сервере не обнаружено версии под текущую операционную систему. Ответ сервера: %1").arg(output));
        return latest;
    }
    log(LogDebug, QObject::tr("Последняя версия на сервере для текущей операционной системы: %1").arg(versionToString(latest)));
    return latest;
}

// Our own version as the installed program reports it; invalid (logged)
// when it cannot be told.
VersionNumber currentVersion()
{
    QProcess own;
    own.start(QStringLiteral("qzdrovak"), { QStringLiteral("-v") });
    // The two waits are bounded separately, 30 seconds for the start and 30 for the end, and the
    // time-out branch waits up to 30 more after terminate(). A program that cannot start is not
    // running here, leaves both streams empty and so ends in the invalid version below.
    own.waitForStarted(kOwnVersionMsecs);
    own.waitForFinished(kOwnVersionMsecs);
    if (startedAndStillRunning(own)) {
        log(LogWarning, QObject::tr("Ошибка получения текущей версии. Превышено время выполнения."));
        own.terminate();
        own.waitForFinished(kOwnVersionMsecs);
        return VersionNumber();
    }
    VersionNumber current(QString::fromLocal8Bit(own.readAllStandardOutput()));
    if (!current.isValid())
        current = VersionNumber(QString::fromLocal8Bit(own.readAllStandardError()));
    if (!current.isValid()) {
        log(LogWarning, QObject::tr("Не удалось определить текущую версию"));
        return current;
    }
    log(LogDebug, QObject::tr("Текущая версия: %1").arg(versionToString(current)));
    return current;
}

bool administratorAgrees(const VersionNumber& latest)
{
    // Without a visible screen nobody could answer: that is no consent.
    if (!messageBoxesVisible())
        return false;
    QMessageBox question;
    question.setIcon(QMessageBox::Question);
    QPushButton* yes = question.addButton(QObject::tr("Да"), QMessageBox::YesRole);
    question.addButton(QObject::tr("Нет"), QMessageBox::NoRole);
    question.setDefaultButton(yes);
    question.setText(QObject::tr("Обнаружена новая версия ПО %1").arg(versionToString(latest)));
    question.setInformativeText(QObject::tr("Скачать и установить файл обновления?"));
    question.setWindowTitle(QObject::tr("Обновление ПО"));
    question.exec();
    // Only a click on the yes button counts as consent; dismissing the box, with Escape for
    // instance, is a refusal.
    return question.clickedButton() == static_cast<QAbstractButton*>(yes);
}

// Returns only when the installation was cut off by the time-out.
void installAndRestart(const VersionNumber& latest)
{
    log(LogInfo, QObject::tr("Запуск процесса обновления [Успех]"));
    QProcess installer;
    installer.setProgram(QLatin1String(kUpdaterProgram));
    installer.setArguments({ QStringLiteral("--install"), versionToString(latest) });
    // A signal that ends us leaves the client time to end its install
    // script and remove its download folder before anything else is ended.
    const CleanUpGrace grace(installer, kUpdateClientEndGraceMsecs);
    runProcessWithWaitDialog(nullptr, &installer, QObject::tr("Скачивание и установка новой версии"));
    // After a time-out control goes back to checkForUpdates and its caller, so the present
    // configurator carries on; the other two outcomes end the process.
    if (startedAndStillRunning(installer)) {
        endUpdateClient(installer);
        return;
    }
    if (processSucceeded(installer)) {
        log(LogInfo, QObject::tr("Обновление Drovak [Успех]"));
        // Started detached, so that the new configurator outlives this process, which exits on the
        // next line.
        QProcess::startDetached(QLatin1String(kRestartProgram), {});
        std::exit(0);
    }
    const QString error = errorOutput(installer);
    log(LogError, QObject::tr("Обновление Drovak [Ошибка]. %1").arg(error));
    showCriticalMessage(QObject::tr("Установка новой версии"),
                        QObject::tr("Скачивание и установка новой версии завершилось с ошибкой:\n%1").arg(error),
                        HiddenBoxLog::CallerLogs);
    std::exit(1);
}

} // namespace

QString versionToString(const VersionNumber& version)
{
    return version.toString();
}

// The grace is spent up to twice, after SIGTERM and again after SIGKILL, so with the default 15000
// ms the call can block for about 30 seconds. The last wait lets Qt collect the killed child
// before the caller destroys the QProcess.
void endUpdateClient(QProcess& client, int graceMsecs)
{
    if (!startedAndStillRunning(client))
        return;
    client.terminate();
    if (client.waitForFinished(graceMsecs))
        return;
    log(LogWarning, QObject::tr("Клиент обновления не завершился за %1 мс, он будет остановлен принудительно").arg(graceMsecs));
    client.kill();
    client.waitForFinished(graceMsecs);
}

VersionNumber lastVersionIn(const QString& output)
{
    static const QRegularExpression pattern(QStringLiteral("\\d+\\.\\d+\\.\\d+\\.\\d+"));
    QString last;
    auto matches = pattern.globalMatch(output);
    while (matches.hasNext())
        last = matches.next().captured(0);
    return VersionNumber(last);
}

bool updateOffered(const VersionNumber& latest, const VersionNumber& current)
{
    return latest.isValid() && current.isValid() && latest > current;
}

void checkForUpdates(QzdrovakConfig& config)
{
    if (!config.autoUpdate()) {
        log(LogInfo, QObject::tr("Обновления не обнаружены"));
        return;
    }
    log(LogInfo, QObject::tr("Проверка наличия обновлений"));
    const VersionNumber latest = queryLatestVersion();
    // Without a version to offer, the installed program need not be started to ask for its own.
    if (!latest.isValid())
        return;
    const VersionNumber current = currentVersion();
    if (!current.isValid() || !updateOffered(latest, current))
        return;
    log(LogInfo, QObject::tr("Обнаружена новая версия ПО"));
    if (!administratorAgrees(latest)) {
        log(LogDebug, QObject::tr("Установка новой версии отклонена"));
        return;
    }
    installAndRestart(latest);
}
