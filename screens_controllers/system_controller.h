#pragma once

#include "global_vals.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

// The small system services of the wizard that belong to no logon mode: the
// program's version, the administrator's folders, the distribution's name,
// the host-name check of the address fields, links, reboot, logging from
// QML, SSSD's debug logging and the diagnostic archive.
class SystemController : public QObject
{
    Q_OBJECT

public:
    explicit SystemController(QObject* parent = nullptr);

    Q_INVOKABLE void linkActivate(QString url);
    Q_INVOKABLE void qz_log(int type, QString msg);
    Q_INVOKABLE QStringList getBuildAndVersion();
    Q_INVOKABLE QString getPkexecUserHome();
    Q_INVOKABLE QString getDesktopDir(QString home);
    Q_INVOKABLE void rebootWorkstation();
    Q_INVOKABLE QString getDomainName();
    Q_INVOKABLE QString getOSName();
    Q_INVOKABLE bool isFileExists(QString filePath);
    Q_INVOKABLE QString urlToPath(QUrl strUrl);
    Q_INVOKABLE bool isExtendedSssdLogsEnable();
    Q_INVOKABLE bool enableExtendedSssdLogs(bool enable);
    // The archive's path, or empty text when nothing was collected.
    Q_INVOKABLE QString logCollection(QString logDir);
    Q_INVOKABLE QString getOsStrType();
    // "ErrMsg" (text), "Error" and "Warning" (bool) for an address field.
    Q_INVOKABLE QVariantMap checkHostname(QString host);

    // The distribution's name and release from the release files below
    // rootDir (empty for this system).
    static QString osStrType(GlobalVals::OS_Types type, const QString& rootDir = QString());

signals:
    void error(QString msg);
    void warning(QString msg);

private:
    QString m_version;
    QString m_build;
};
