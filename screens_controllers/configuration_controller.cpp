/*
 * Switches two-factor logon on and off, reports the mode in force, restarts the daemon and writes
 * remote access shortcuts for the screens. Calls that may throw go through guarded or guardedCall
 * with a handler that emits error and, where a result is due, a fallback value. The network and
 * domain choice is kept in GlobalVals, not here: setAuthType and setNetworkDomainType store it,
 * and enableNetworkOtpAuth and disable2FA read it to pick what to remove, so it has to be set
 * before they are called.
 */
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
#include "logger.h"
#include "remote_access_shortcut.h"

namespace {

// The numbers leave this file as plain ints through noAuth() to networkOtp(), so callers can
// compare modes without knowing the enum.
enum AuthMode { NoAuth = 0, LocalPki = 1, LocalNoPki = 2, NetworkPki = 3, NetworkNoPki = 4, NetworkOtp = 5 };

} // namespace

ConfigurationController::ConfigurationController(QzdrovakConfig* config, QzdrovakDaemonConfig* daemonConfig,
                                                 QObject* parent)
    : QObject(parent), m_config(config), m_daemonConfig(daemonConfig)
{
}

// Ties guardedCall to this object's error signal. Result is deduced from the fallback, so the
// fallback's type decides what the caller gets: false gives bool, -1 gives int.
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
    // The leading :: picks the free function; the bare name would find this member instead.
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
        // The domain name is needed here, which is why an empty one has already ended the call; a
        // failed edit in turn keeps the installer from running.
        if (!NetInstaller::setNoPkiGroups(domain))
            throw DVException(tr("Не удалось отредактировать файл конфигурации"));
        NetInstaller installer;
        installer.installWithDefaults();
        return true;
    });
}

bool ConfigurationController::enableNetworkPkiAuthCommon(QByteArrayList pemData, QStringList kdcHostNames)
{
    // Capturing by reference works because the body is run before this method returns, while the
    // parameters still exist.
    return guarded(QString(), false, [&] {
        QString errorText;
        const bool enabled = NetInstaller::enableNetworkPki(pemData, kdcHostNames, errorText);
        // A failure without a text returns false and emits nothing, so callers must look at the
        // result and not wait for error alone.
        if (!enabled && !errorText.isEmpty())
            emit error(errorText);
        return enabled;
    });
}

void ConfigurationController::enableNetworkOtpAuth()
{
    guardedCall(QString(), [this](const QString& m) { emit error(m); }, [] {
        // The present setup is removed before OTP is enabled; if the removal throws, enableOtpAuth
        // is not reached.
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
    // Choosing a domain type implies network mode, so even setNetworkDomainType(false) makes
    // isNetworkAuth() return true.
    setAuthType(true);
}

bool ConfigurationController::isSet2FAnopki()
{
    // Asks about one of the two variants only; isAny2FASet asks with both false and true.
    return guarded(QString(), false, [] { return isNoPkiAuthEnabled(false); });
}

bool ConfigurationController::disable2FA()
{
    return guarded(QString(), false, [this] {
        // The daemon configuration may be absent. The action is reset ahead of the branch below,
        // so it applies to network and local mode alike.
        if (m_daemonConfig != nullptr)
            m_daemonConfig->setActionOnTokenDisabled(static_cast<int>(EjectTokenActions::Undefined));
        // Memberships in the domain's groups belong to the domain.
        if (GlobalVals::instance()->isNetwork()) {
            NetInstaller::uninstall();
            return true;
        }
        ::disableTwoFactorAuthOrThrow();
        // Reached only when the local logon was disabled without an exception, so a failure there
        // leaves the users' group memberships untouched. Each local user is then taken out of both
        // kinds of policy groups.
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
        // The checks stop at the first one that holds; an exception in a check gives false through
        // the fallback.
        return isNoPkiAuthEnabled(false) || isNoPkiAuthEnabled(true) || isTwoFactorAuthEnabled(false)
               || isTwoFactorAuthEnabled(true);
    });
}

bool ConfigurationController::isNetworkAuth()
{
    // Reports the stored choice, not what is set up on the system; getCurrentAuthenticationType
    // asks for the latter.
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
        // A restart that ran but failed does not throw, so it is reported here with the command's
        // output.
        if (!result.succeeded()) {
            emit error(tr("Ошибка при перезапуске демона: ") + result.output);
            return false;
        }
        // Cleared only after a successful restart; on failure the flag keeps its value and the
        // need for a restart stays on record.
        GlobalVals::instance()->setDaemonRestartNeeded(false);
        return true;
    });
}

bool ConfigurationController::generateRemoteControlShortcut(QString user, QString host, QString ipAddress, QString port,
                                                            QString path, bool certRDP)
{
    // An index with no token record behind it would give the launcher no
    // usable slot, so it counts as no token chosen.
    const GlobalVals* const vals = GlobalVals::instance();
    // The order matters: the loop below reports the first check that holds and stops, so with both
    // user and host empty only the user message appears.
    const QList<QPair<bool, QString>> checks = {
        { user.isEmpty(), tr("Имя пользователя не может быть пустым") },
        { host.isEmpty(), tr("Название сервера не может быть пустым") },
        { ipAddress.isEmpty(), tr("Не задан IP-адрес целевого сервера") },
        { path.isEmpty(), tr("Не выбран путь для сохранения файла") },
        { !vals->tokens().contains(vals->currentTokenIndex()), tr("Не выбран электронный ключ Orvane") },
    };
    for (const auto& check : checks) {
        if (check.first) {
            emit error(check.second);
            return false;
        }
    }
    // The last check has made sure that this record exists. The slot is written in hexadecimal
    // without a prefix, so slot 26 becomes "1a".
    const QString slotId = QString::number(vals->token(vals->currentTokenIndex()).slotId, 16);
    if (!RemoteAccessShortcut::forSession(user, host, ipAddress, port, slotId, certRDP).write(path)) {
        emit error(tr("Не удалось создать ярлык\n"));
        return false;
    }
    // Logged only once the file has been written, as the text records a success.
    log(LogInfo, tr("Создание ярлыка удаленного доступа для пользователя ") + user + QLatin1Char(' ') + ipAddress
                     + tr(" [Успех]"));
    return true;
}
