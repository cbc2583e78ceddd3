#include "installer.h"

#include "download_area.h"
#include "logger.h"
#include "process_runner.h"

#include <QCoreApplication>

namespace {

constexpr int kUnpackMsecs = 30000;
constexpr int kInstallMsecs = 300000;

QString tr(const char* text)
{
    return QCoreApplication::translate("Updater", text);
}

QString outputOf(const ProcessResult& result)
{
    QString text = QString::fromLocal8Bit(result.standardOutput + result.standardError);
    if (!result.errorText.isEmpty())
        text += (text.isEmpty() ? QString() : QStringLiteral("\n")) + result.errorText;
    return text;
}

// The failure text of a step, or empty when the step succeeded.
QString failureOf(const ProcessResult& result, const char* timeoutText, const char* failureText)
{
    if (result.exitCode == CommandResult::TimedOut)
        return tr(timeoutText);
    if (result.exitCode != 0)
        return tr(failureText).arg(outputOf(result));
    return QString();
}

} // namespace

QString unpackAndInstall(const DownloadArea& area)
{
    log(LogDebug, tr("Начало установки DV"));
    if (!area.makeUnpackDir())
        return tr("Не удалось создать каталог '%1'").arg(area.unpackDir());

    const ProcessResult unpacked =
        runProgram(QStringLiteral("tar"), { QStringLiteral("-xzvf"), area.archivePath(), QStringLiteral("-C"), area.unpackDir() },
                   QByteArray(), RunLimits{ kUnpackMsecs, QString() });
    const QString unpackFailure =
        failureOf(unpacked, "Ошибка распаковки. Превышено время выполнения", "Ошибка распаковки: %1");
    if (!unpackFailure.isEmpty())
        return unpackFailure;
    log(LogDebug, tr("Распаковка завершилась успешно"));

    // The script itself, not a shell command line: its answer goes to its
    // standard input, which is then closed.
    const ProcessResult installed =
        runProgram(area.installScript(), {}, QByteArrayLiteral("y\n"), RunLimits{ kInstallMsecs, area.unpackDir() });
    const QString installFailure =
        failureOf(installed, "Ошибка установки. Превышено время выполнения", "Ошибка установки: %1");
    if (!installFailure.isEmpty())
        return installFailure;
    log(LogInfo, tr("Установка завершилась успешно"));
    return QString();
}
