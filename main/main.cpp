#include "app_setup.h"
#include "cli.h"
#include "commondata.h"
#include "display_mode.h"
#include "dvexception.h"
#include "global_vals.h"
#include "gui_startup.h"
#include "logger.h"
#include "policy_change_record.h"
#include "qzdrovak_config.h"
#include "qzdrovakdaemon_config.h"
#include "secret_arguments.h"
#include "termination_guard.h"
#include "update_check.h"

#include <QApplication>
#include <QDateTime>
#include <QMetaEnum>
#include <QSysInfo>

#include <exception>
#include <memory>
#include <optional>

namespace {

const char* const kProgramVersion = DV_VERSION;
const char* const kMainConfigPath = "/usr/local/etc/qzdrovak/qzdrovak.conf";
const char* const kDaemonConfigPath = "/usr/local/etc/qzdrovak/qzdrovakd.conf";

QString osTypeName()
{
    const QMetaEnum osTypes = QMetaEnum::fromType<GlobalVals::OS_Types>();
    return QString::fromLatin1(osTypes.valueToKey(osType()));
}

void logStart()
{
    log(LogInfo, QObject::tr("Старт Drovak"));
    log(LogInfo, QObject::tr("Тип ОС: %1 v%2").arg(osTypeName(), QSysInfo::productVersion()));
    log(LogInfo, QObject::tr("Версия: %1").arg(QLatin1String(kProgramVersion)));
}

// Seeds Qt's pseudo-random generator for code that still draws from it.
void seedPseudoRandom()
{
    QT_WARNING_PUSH
    QT_WARNING_DISABLE_DEPRECATED
    qsrand(static_cast<uint>(QDateTime::currentDateTime().toTime_t()));
    QT_WARNING_POP
}

// Without a display the wizard cannot open: say so instead of hanging on
// an invisible window.
void requireDisplayForGui()
{
    if (hasDisplay())
        return;
    showCriticalMessage(QObject::tr("Нет дисплея"),
                        QObject::tr("Графический интерфейс недоступен: не задан дисплей (DISPLAY или WAYLAND_DISPLAY)."));
    std::exit(1);
}

// Steps after the translator: the command line, the root check, the settings
// files, the update check and the GUI. A console job ends the run with its
// status before the GUI needs a display.
int runConfigurator(QApplication& app, int argc, char** argv)
{
    logStart();
    seedPseudoRandom();

    auto commandLine = std::make_unique<CommandLine>();
    hideSecretArguments(argc, argv);
    if (const std::optional<int> status = commandLine->runUnprivilegedModes())
        return *status;
    checkRootUser();
    log(LogInfo, QObject::tr("Действия привилегированного пользователя"));
    // Before anything reads or changes the policy groups: a run that died
    // while an account was out of them left a record to put it back.
    PolicyChangeRecord::repairInterrupted();
    if (const std::optional<int> status = commandLine->runPrivilegedModes())
        return *status;
    requireDisplayForGui();

    auto config = std::make_unique<QzdrovakConfig>(QLatin1String(kMainConfigPath));
    auto daemonConfig = std::make_unique<QzdrovakDaemonConfig>(QLatin1String(kDaemonConfigPath));
    GlobalVals::instance()->setProcessTimeoutMsecs(daemonConfig->maxProcWaitForFinishedMsecs());
    checkForUpdates(*config);
    QCoreApplication::setOrganizationName(QStringLiteral("Drovak"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("drovak.local"));

    const int status = runGui(app, *config, *daemonConfig);
    log(LogInfo, QObject::tr("Завершение Drovak. Код возврата: %1").arg(status));
    return status;
}

// A console job runs without any display, also where DISPLAY names one that
// cannot be reached (ssh, sudo, a provisioning script): Qt is kept from
// connecting to it. The command line is only looked at here; it is parsed
// for real once the translator is in place.
void keepConsoleJobsOffDisplay(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !CommandLine(arguments).needsDisplay())
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

} // namespace

int main(int argc, char* argv[])
{
    keepConsoleJobsOffDisplay(argc, argv);
    chooseDisplayPlatform(argc, argv);
    auto app = std::make_unique<QApplication>(argc, argv);
    // Before any command runs: a signal that ends the configurator ends them.
    const TerminationGuard terminationGuard;
    QCoreApplication::setApplicationName(QStringLiteral("qzdrovak"));
    QCoreApplication::setApplicationVersion(QLatin1String(kProgramVersion));
    setupAppearance();
    detectOs();

    try {
        installTranslator();
        return runConfigurator(*app, argc, argv);
    } catch (const DVException& e) {
        showCriticalMessage(QObject::tr("Критическая ошибка"), e.message, HiddenBoxLog::CallerLogs);
        log(LogError, QObject::tr("Критическая ошибка: %1").arg(e.message));
    } catch (const std::exception& e) {
        const QString message = QString::fromLocal8Bit(e.what());
        showCriticalMessage(QObject::tr("Критическая ошибка"), message, HiddenBoxLog::CallerLogs);
        log(LogError, QObject::tr("Критическая ошибка: %1").arg(message));
    }
    return 1;
}
