#pragma once

#include "configuration_controller.h"
#include "qzdrovak_config.h"
#include "qzdrovakdaemon_config.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// A configuration controller over settings files of its own, with the
// error texts it emitted.
class SettingsTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    QString mainConfigPath() const { return m_dir.filePath(QStringLiteral("qzdrovak.conf")); }
    QString daemonConfigPath() const { return m_dir.filePath(QStringLiteral("qzdrovakd.conf")); }

    QTemporaryDir m_dir;
    std::unique_ptr<QzdrovakConfig> m_config;
    std::unique_ptr<QzdrovakDaemonConfig> m_daemonConfig;
    std::unique_ptr<ConfigurationController> m_controller;
    QStringList m_errors;
};

QByteArray readAll(const QString& path);
void writeFile(const QString& path, const QByteArray& data);
// Runs a shell line; its exit code.
int shell(const QString& line);
