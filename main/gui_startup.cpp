/*
 * Runs the graphical program from library initialisation to finalisation. runGui initialises the
 * token library first, since the wizard needs it, then lets runWizard build the objects, load the
 * QML and run the event loop. The engine and the objects are local to runWizard, so they are gone
 * before the library is finalised. Failures are shown and logged and give status 1.
 */
#include "gui_startup.h"

#include "configuration_controller.h"
#include "display_mode.h"
#include "global_vals.h"
#include "gui_objects.h"
#include "logger.h"
#include "pkcs11_errors.h"
#include "qzdrovak_config.h"
#include "qzdrovakdaemon_config.h"
#include "waitrequestdialog.h"

#include <p11-kit/pkcs11.h>

#include <QApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>

namespace {

// The watcher thread, the pool tasks and the GUI thread all call the library.
CK_RV initializeTokenLibrary()
{
    // The cleared structure supplies no locking callbacks, so this flag tells the library to use
    // the operating system's own locks.
    CK_C_INITIALIZE_ARGS args{};
    args.flags = CKF_OS_LOCKING_OK;
    return C_Initialize(&args);
}

// Runs the initialisation on a pool task behind the wait dialog.
CK_RV initializeBehindWaitDialog()
{
    // The task writes this local by reference, so the dialog call must not return before the task
    // has ended.
    CK_RV rv = CKR_GENERAL_ERROR;
    runTaskWithWaitDialog(QObject::tr("Инициализация..."), [&rv] { rv = initializeTokenLibrary(); });
    return rv;
}

QString criticalTitle()
{
    return QObject::tr("Критическая ошибка");
}

void reportCritical(const QString& text)
{
    // CallerLogs prevents a second log entry, because the text is logged below whether or not a
    // box was seen.
    showCriticalMessage(criticalTitle(), text, HiddenBoxLog::CallerLogs);
    log(LogError, text);
}

void deleteRootObjects(QQmlApplicationEngine& engine)
{
    for (QObject* root : engine.rootObjects())
        delete root;
}

// Runs the wizard: builds the objects, loads main.qml, runs the event loop and
// does the exit steps that need the objects. Returns the exit status.
int runWizard(QApplication& app, QzdrovakConfig& config, QzdrovakDaemonConfig& daemonConfig)
{
    QQmlApplicationEngine engine;
    GuiObjects objects(engine, config, daemonConfig);
    registerEjectActionTypes();
    // The windows must go while the controllers they bind to still exist. Being declared after the
    // engine, objects is destroyed before it, which would leave the windows alive too long.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &engine, [&engine] { deleteRootObjects(engine); },
                     Qt::DirectConnection);
    objects.publish(*engine.rootContext());
    engine.addImportPath(QLatin1String(kQmlImportPath));
    engine.load(QUrl(QLatin1String(kMainQmlUrl)));
    // Loading returns no result; an empty list of root objects is the sign that it failed.
    if (engine.rootObjects().isEmpty()) {
        reportCritical(QObject::tr("Не удалось запустить оконный интерфейс"));
        return 1;
    }

    // Taken before the event loop, so that the exit step can compare them with what the user has
    // chosen since.
    const int localBefore = daemonConfig.actionOnTokenDisabled();
    const int remoteBefore = daemonConfig.actionOnTokenDisabledRemote();
    const int status = QApplication::exec();

    finishDaemonSettings(daemonConfig, localBefore, remoteBefore,
                         [&objects] { objects.configurationController().restartDaemon(); });
    return status;
}

} // namespace

int runGui(QApplication& app, QzdrovakConfig& config, QzdrovakDaemonConfig daemonConfig)
{
    const CK_RV rv = initializeBehindWaitDialog();
    // The code is shown in hexadecimal, so CKR_DEVICE_REMOVED, 0x32, appears as 32 and not 50.
    if (rv != CKR_OK) {
        reportCritical(QObject::tr("Ошибка инициализации единой библиотеки. Код возврата: %1 (%2)")
                           .arg(QString::number(rv, 16), pkcs11ErrorText(rv).value_or(QString())));
        return 1;
    }

    int status = runWizard(app, config, daemonConfig);

    // Also runs when the wizard failed to load, so that each successful initialisation is matched;
    // a failure here replaces the wizard's status with 1.
    const CK_RV finalizeRv = C_Finalize(nullptr);
    if (finalizeRv != CKR_OK) {
        reportCritical(QObject::tr("Ошибка деинициализации единой библиотеки. Код возврата: %1")
                           .arg(pkcs11ErrorText(finalizeRv).value_or(QString())));
        status = 1;
    }
    return status;
}
