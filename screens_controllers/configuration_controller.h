#pragma once

#include <QByteArrayList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

class QzdrovakConfig;
class QzdrovakDaemonConfig;

// The wizard's choice of logon mode and its switching on and off, the update,
// token-removal and OTP settings, and the restart of the logon daemon. The
// two settings objects are not owned and must outlive the controller.
class ConfigurationController : public QObject
{
    Q_OBJECT

public:
    ConfigurationController(QzdrovakConfig* config, QzdrovakDaemonConfig* daemonConfig, QObject* parent = nullptr);

    Q_INVOKABLE bool enablePkiAuth();
    Q_INVOKABLE bool enableLocalNoPkiAuth();
    Q_INVOKABLE bool enableNetworkNoPkiAuth();
    Q_INVOKABLE void enableNetworkOtpAuth();
    Q_INVOKABLE void setAuthType(bool isNetwork);
    Q_INVOKABLE void setNetworkDomainType(bool isAD);
    Q_INVOKABLE bool isSet2FAnopki();
    Q_INVOKABLE bool disable2FA();
    Q_INVOKABLE bool isAny2FASet();
    Q_INVOKABLE bool isNetworkAuth();
    Q_INVOKABLE bool isAD();
    Q_INVOKABLE bool enableNetworkPkiAuthCommon(QByteArrayList pemData, QStringList kdcHostNames);

    Q_INVOKABLE int noAuth();
    Q_INVOKABLE int localPki();
    Q_INVOKABLE int localNoPki();
    Q_INVOKABLE int networkPki();
    Q_INVOKABLE int networkNoPki();
    Q_INVOKABLE int networkOtp();
    Q_INVOKABLE int getCurrentAuthenticationType();

    Q_INVOKABLE bool restartDaemon();

    // The domain and package tools (configuration_controller_domain.cpp):
    // whether this workstation really is in a domain and of which kind, the
    // packages a domain logon or a remote session needs, a domain user's
    // Kerberos ticket and the check of a user certificate's chain. Passwords
    // reach the tools only on their standard input.
    Q_INVOKABLE QString getLocalDomainName();
    Q_INVOKABLE bool kinit(QString userName, QString password);
    Q_INVOKABLE bool kdestroy();
    Q_INVOKABLE bool verifyUserCert(QByteArray pemUserCert, QByteArrayList pemRootCerts);
    Q_INVOKABLE bool isUbuntu();
    Q_INVOKABLE QString checkingPackagesFromNetAuth();
    Q_INVOKABLE QString checkingPackagesFromRemoteConnect();
    Q_INVOKABLE QString checkingPreliminarySettingsDomain();
    Q_INVOKABLE bool determineAndSetDomainType();
    Q_INVOKABLE int installPackages(QString packages);

    // Update server, token-removal actions, logon theme and OTP settings
    // (configuration_controller_settings.cpp). Every write is checked: a
    // failure is reported through error and answers false.
    Q_INVOKABLE bool enableUpdate(QString server_ip, QString server_port, bool enable_autoupdate);
    Q_INVOKABLE QString getUpdateServerIP();
    Q_INVOKABLE QString getUpdateServerPort();
    Q_INVOKABLE bool getUpdateEnableAutoupdate();
    Q_INVOKABLE void setTokenEjectAction(int action);
    Q_INVOKABLE int getTokenEjectAction();
    Q_INVOKABLE void setTokenEjectActionRemote(int action);
    Q_INVOKABLE int getTokenEjectActionRemote();
    Q_INVOKABLE bool updateConfig();
    Q_INVOKABLE bool checkedQzLightdmGreeterPackage();
    Q_INVOKABLE bool managmentThemeAuth(bool on);
    // pathsToApiEndpoint: the wizard's list model of endpoints, or a null
    // value (the console mode) that leaves the stored list as it is.
    Q_INVOKABLE bool saveOtpSettings(bool isActive, QString ip, QString port, QString protocol, QString systemId,
                                     QVariant pathsToApiEndpoint, QString currentPathToApiEndpoint,
                                     bool passIfUserNotFound, bool passIfTokensNotFound);
    Q_INVOKABLE bool disableNetworkOtpAuth();
    Q_INVOKABLE QString getIpDomainServer();
    Q_INVOKABLE QStringList getOtpPathsToApiEndpoint();
    Q_INVOKABLE bool getOtpPassIfUserNotFound();
    Q_INVOKABLE bool getOtpPassIfTokensNotFound();
    // The stored OTP settings ("exists", "host", "port", "protocol",
    // "systemId", "currentPathToApiEndpoint"); "exists" false without a file.
    Q_INVOKABLE QVariantMap getOtpSettings();
    // Why an OTP value cannot be stored as typed (the logon module reads the
    // raw text after "=", so anything the settings writer would quote or
    // escape reaches the server altered); empty when it can.
    Q_INVOKABLE QString otpValueProblem(QString value);
    Q_INVOKABLE QString otpPortProblem(QString port);

    static QString otpSettingsPath();
    static QString greeterSettingsPath();
    // The DNS server's address in dig's output ("SERVER: addr#port"); empty
    // when there is no such line.
    static QString digServerAddress(const QString& digOutput);

    // The administrator's message when the host name's domain, Kerberos'
    // default realm and SSSD's domains do not name one domain; empty when
    // they agree. Realm and domains are compared in lower case.
    static QString compareDomainSettings(const QString& hostDomain, const QString& realm, const QStringList& sssdDomains);

    // Writes the remote-access launcher for the selected token's slot; the
    // first missing input or a failed write is reported through error.
    Q_INVOKABLE bool generateRemoteControlShortcut(QString user, QString host, QString ipAddress, QString port,
                                                   QString path, bool certRDP = false);

signals:
    void error(QString msg);
    void notification(QString msg);

private:
    // Runs the body through guardedCall with the error signal.
    template <typename Result, typename Body>
    Result guarded(const QString& prefix, Result fallback, Body&& body);

    QzdrovakConfig* m_config;
    QzdrovakDaemonConfig* m_daemonConfig;
};
