#include "configuration_controller.h"

#include "cert_info.h"
#include "commondata.h"
#include "eject_token_actions.h"
#include "dvexception.h"
#include "global_vals.h"
#include "netinstaller.h"
#include "pamcfg.h"
#include "policy_groups.h"
#include "qml_call_guard.h"
#include "qzdrovakdaemon_config.h"

namespace {

enum AuthMode { NoAuth = 0, LocalPki = 1, LocalNoPki = 2, NetworkPki = 3, NetworkNoPki = 4, NetworkOtp = 5 };

} // namespace

ConfigurationController::ConfigurationController(QzdrovakConfig* config, QzdrovakDaemonConfig* daemonConfig,
                                                 QObject* parent)
    : QObject(parent), m_config(config), m_daemonConfig(daemonConfig)
{
}

template <typename Result, typename Body>
Result ConfigurationController::guarded(const QString& prefix, Result fallback, Body&& body)
{
    return guardedCall(prefix, [this](const QString& m) { emit error(m); }, fallback, std::forward<Body>(body));
}

bool ConfigurationController::enablePkiAuth()
{
    return guarded(QString(), false, [] {
        // The certificate module checks a bound certificate against the cache.
        refreshAuthLocalCache();
        return ::enableLocalTwoFactorAuth();
    });
}

bool ConfigurationController::enableLocalNoPkiAuth()
{
    return guarded(QString(), false, [] { return ::enableLocalNoPkiAuth(); });
}

bool ConfigurationController::enableNetworkNoPkiAuth()
{
    return guarded(tr("Ошибка конфигурирования сетевой аутентификации. "), false, [] {
        // The service file's groups are rewritten only where the install
        // that follows can succeed.
        if (osType() == GlobalVals::UnknownOS)
            throw DVException(tr("Неизвестная операционная система"));
        const QString domain = ::getDomainName();
        if (domain.isEmpty())
            throw DVException(tr("Рабочая станция не введена в домен"));
        if (!NetInstaller::setNoPkiGroups(domain))
            throw DVException(tr("Не удалось отредактировать файл конфигурации"));
        NetInstaller installer;
        installer.installWithDefaults();
        return true;
    });
}

bool ConfigurationController::enableNetworkPkiAuthCommon(QByteArrayList pemData, QStringList kdcHostNames)
{
    return guarded(QString(), false, [&] {
        QString errorText;
        const bool enabled = NetInstaller::enableNetworkPki(pemData, kdcHostNames, errorText);
        if (!enabled && !errorText.isEmpty())
            emit error(errorText);
        return enabled;
    });
}

void ConfigurationController::enableNetworkOtpAuth()
{
    guardedCall(QString(), [this](const QString& m) { emit error(m); }, [] {
        if (GlobalVals::instance()->isNetwork())
            NetInstaller::uninstall();
        else
            ::disableTwoFactorAuthOrThrow();
        ::enableOtpAuth();
    });
}

void ConfigurationController::setAuthType(bool isNetwork)
{
    GlobalVals::instance()->setIsNetwork(isNetwork);
}

void ConfigurationController::setNetworkDomainType(bool isAD)
{
    GlobalVals::instance()->setIsAD(isAD);
    setAuthType(true);
}

bool ConfigurationController::isSet2FAnopki()
{
    return guarded(QString(), false, [] { return isNoPkiAuthEnabled(false); });
}

bool ConfigurationController::disable2FA()
{
    return guarded(QString(), false, [this] {
        if (m_daemonConfig != nullptr)
            m_daemonConfig->setActionOnTokenDisabled(static_cast<int>(EjectTokenActions::Undefined));
        // Memberships in the domain's groups belong to the domain.
        if (GlobalVals::instance()->isNetwork()) {
            NetInstaller::uninstall();
            return true;
        }
        ::disableTwoFactorAuthOrThrow();
        for (const UserInfo& user : localUsers()) {
            removeUserFromLocalPolicyGroups(user.name);
            removeUserFromPolicyGroups(user.name);
        }
        return true;
    });
}

bool ConfigurationController::isAny2FASet()
{
    return guarded(QString(), false, [] {
        return isNoPkiAuthEnabled(false) || isNoPkiAuthEnabled(true) || isTwoFactorAuthEnabled(false)
               || isTwoFactorAuthEnabled(true);
    });
}

bool ConfigurationController::isNetworkAuth()
{
    return GlobalVals::instance()->isNetwork();
}

bool ConfigurationController::isAD()
{
    return GlobalVals::instance()->isAD();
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
    // screen mistakes a failed reading for "no two-factor logon".
    return guarded(QString(), -1, [] { return currentAuthType(); });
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
