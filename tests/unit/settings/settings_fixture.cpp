/*
 * Gives a test its own controller over two configuration files in a temporary folder, and gathers
 * the controller's error texts in m_errors. The OTP settings lie at a fixed path outside that
 * folder, so they are removed both before and after a test. The free helpers read and write files
 * and run shell lines.
 */
#include "settings_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

void SettingsTest::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    m_config = std::make_unique<QzdrovakConfig>(mainConfigPath());
    m_daemonConfig = std::make_unique<QzdrovakDaemonConfig>(daemonConfigPath());
    m_controller = std::make_unique<ConfigurationController>(m_config.get(), m_daemonConfig.get());
    QObject::connect(m_controller.get(), &ConfigurationController::error, [this](const QString& m) { m_errors << m; });
    QFile::remove(ConfigurationController::otpSettingsPath());
    shell(QStringLiteral("rm -rf /etc/xdg/Pellworks"));
}

void SettingsTest::TearDown()
{
    m_controller.reset();
    // Also clears a folder left at this path, which QFile::remove could not delete.
    shell(QStringLiteral("rm -rf ") + ConfigurationController::otpSettingsPath());
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(data);
}

int shell(const QString& line)
{
    return QProcess::execute(QStringLiteral("sh"), {QStringLiteral("-c"), line});
}
