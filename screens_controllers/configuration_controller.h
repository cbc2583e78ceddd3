#pragma once

#include <QObject>
#include <QString>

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
    Q_INVOKABLE void setAuthType(bool isNetwork);
    Q_INVOKABLE bool isNetworkAuth();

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
    QzdrovakConfig* m_config;
    QzdrovakDaemonConfig* m_daemonConfig;
};
