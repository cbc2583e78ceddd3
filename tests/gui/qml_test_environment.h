#pragma once

#include <QObject>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <vector>

class GuiObjects;
class QQmlEngine;
class QzdrovakConfig;
class QzdrovakDaemonConfig;

// What a QML test needs to see the wizard's world as the program does: the
// controllers and models built and published by the program's own code
// (GuiObjects), the wizard's import path, and a record of every QML warning,
// which fails the run. Settings files live in a temporary directory.
class QmlTestEnvironment : public QObject
{
    Q_OBJECT

public:
    QmlTestEnvironment();
    ~QmlTestEnvironment() override;

    // Once the application exists: the translator and the type registrations.
    void prepareApplication();

    // Publishes a fresh set of objects on the engine and watches its warnings.
    void attach(QQmlEngine& engine);

    QStringList warnings() const;
    // Where the daemon settings the controllers save go.
    QString daemonConfigPath() const;

    // Every QML message at warning level or above, from the engine or from
    // console.warn/console.error, for the lifetime of the environment.
    static QStringList& recordedMessages();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<QzdrovakConfig> m_config;
    std::unique_ptr<QzdrovakDaemonConfig> m_daemonConfig;
    std::vector<std::unique_ptr<GuiObjects>> m_objects;
};
