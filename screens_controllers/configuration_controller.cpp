#include "configuration_controller.h"

#include "global_vals.h"
#include "qml_call_guard.h"
#include "qzdrovakdaemon_config.h"

namespace {

enum AuthMode { NoAuth = 0, LocalPki = 1, LocalNoPki = 2, NetworkPki = 3, NetworkNoPki = 4, NetworkOtp = 5 };

// installPackages' answer when nothing was installed (the installer's
// "error" status, as the wizard's notification window reads it).
constexpr int kInstallFailed = 1;

} // namespace

ConfigurationController::ConfigurationController(QzdrovakConfig* config, QzdrovakDaemonConfig* daemonConfig,
                                                 QObject* parent)
    : QObject(parent), m_config(config), m_daemonConfig(daemonConfig)
{
}

bool ConfigurationController::enablePkiAuth()
{
    emit error(notAvailableText("ConfigurationController::enablePkiAuth"));
    return false;
}

void ConfigurationController::setAuthType(bool isNetwork)
{
    GlobalVals::instance()->setIsNetwork(isNetwork);
}

bool ConfigurationController::isNetworkAuth()
{
    return GlobalVals::instance()->isNetwork();
}

int ConfigurationController::noAuth()
{
    return NoAuth;
}

int ConfigurationController::localPki()
{
    return LocalPki;
}

int ConfigurationController::localNoPki()
{
    return LocalNoPki;
}

int ConfigurationController::networkPki()
{
    return NetworkPki;
}

int ConfigurationController::networkNoPki()
{
    return NetworkNoPki;
}

int ConfigurationController::networkOtp()
{
    return NetworkOtp;
}

int ConfigurationController::getCurrentAuthenticationType()
{
    // No mode number may stand for "unknown": -1 matches none of them, so no
    // screen mistakes it for "no two-factor logon".
    emit error(notAvailableText("ConfigurationController::getCurrentAuthenticationType"));
    return -1;
}

bool ConfigurationController::restartDaemon()
{
    return guardedCall(tr("Ошибка при перезапуске демона: "), [this](const QString& m) { emit error(m); }, false, [this] {
        const CommandResult result = m_daemonConfig->restartDaemon();
        if (!result.succeeded()) {
            emit error(tr("Ошибка при перезапуске демона: ") + result.output);
            return false;
        }
        GlobalVals::instance()->setDaemonRestartNeeded(false);
        return true;
    });
}

QString ConfigurationController::checkingPackagesFromNetAuth()
{
    emit error(notAvailableText("ConfigurationController::checkingPackagesFromNetAuth"));
    return {};
}

QString ConfigurationController::checkingPackagesFromRemoteConnect()
{
    emit error(notAvailableText("ConfigurationController::checkingPackagesFromRemoteConnect"));
    return {};
}

int ConfigurationController::installPackages(QString packages)
{
    Q_UNUSED(packages)
    emit error(notAvailableText("ConfigurationController::installPackages"));
    return kInstallFailed;
}

void ConfigurationController::disableNetworkOtpAuth()
{
    emit error(notAvailableText("ConfigurationController::disableNetworkOtpAuth"));
}
