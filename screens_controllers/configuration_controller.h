#pragma once

#include <QByteArrayList>
#include <QObject>
#include <QString>
#include <QStringList>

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
    Q_INVOKABLE QString checkingPackagesFromNetAuth();
    Q_INVOKABLE QString checkingPackagesFromRemoteConnect();
    Q_INVOKABLE int installPackages(QString packages);
    Q_INVOKABLE void disableNetworkOtpAuth();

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
