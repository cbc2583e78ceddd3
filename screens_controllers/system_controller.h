#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// System information and tasks for the wizard: version, OS name, diagnostics,
// reboot. This build provides only the version.
class SystemController : public QObject
{
    Q_OBJECT

public:
    explicit SystemController(QObject* parent = nullptr);

    Q_INVOKABLE QStringList getBuildAndVersion();
    Q_INVOKABLE QString getOsStrType();

signals:
    void error(QString msg);
    void warning(QString msg);
};
