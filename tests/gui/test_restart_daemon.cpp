// The configuration controller's restart of the logon daemon, inside the
// sandbox, whose systemctl is a recorder that succeeds; a systemctl that
// fails is put in front of it on the search path.

#include "configuration_controller.h"
#include "global_vals.h"
#include "qzdrovakdaemon_config.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

namespace {

class RestartDaemonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The search path belongs to the whole process, so it is kept here and put back in
        // TearDown(); otherwise the failing script's folder would stay in front for later tests.
        m_savedPath = qgetenv("PATH");
        // Raised before each test, so a cleared flag after restartDaemon() can only come from that
        // call.
        GlobalVals::instance()->setDaemonRestartNeeded(true);
        QObject::connect(&m_controller, &ConfigurationController::error, [this](const QString& m) { m_errors << m; });
    }

    void TearDown() override { qputenv("PATH", m_savedPath); }

    void putFailingSystemctlFirst()
    {
        const QString path = m_dir.filePath(QStringLiteral("systemctl"));
        QFile script(path);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\necho \"Unit qzdrovakd.service not found.\"\nexit 5\n");
        script.close();
        // The execute permission is needed for the path search to take this script; without it the
        // sandbox's recorder would be run instead and the restart would succeed.
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", m_dir.path().toLocal8Bit() + ':' + m_savedPath);
    }

    // A log that cannot be opened reads as empty text, so a check for a record in it fails.
    static QString sandboxLog()
    {
        QFile log(QString::fromLocal8Bit(qgetenv("DV_SANDBOX_LOG")));
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }

    QTemporaryDir m_dir;
    QByteArray m_savedPath;
    // Its path comes from m_dir and m_controller takes its address, so these members must stay
    // declared in this order, which is the order they are constructed in.
    QzdrovakDaemonConfig m_daemonConfig{m_dir.filePath(QStringLiteral("qzdrovakd.conf"))};
    ConfigurationController m_controller{nullptr, &m_daemonConfig};
    QStringList m_errors;
};

TEST_F(RestartDaemonTest, SuccessClearsTheRestartFlag)
{
    EXPECT_TRUE(m_controller.restartDaemon());
    EXPECT_TRUE(m_errors.isEmpty());
    EXPECT_FALSE(GlobalVals::instance()->daemonRestartNeeded());
    EXPECT_TRUE(sandboxLog().contains(QLatin1String("systemctl restart qzdrovakd")));
}

TEST_F(RestartDaemonTest, FailureReportsTheCommandsTextAndKeepsTheFlag)
{
    putFailingSystemctlFirst();
    EXPECT_FALSE(m_controller.restartDaemon());
    ASSERT_EQ(m_errors.size(), 1);
    EXPECT_TRUE(m_errors.first().startsWith(QStringLiteral("Ошибка при перезапуске демона: ")));
    EXPECT_TRUE(m_errors.first().contains(QLatin1String("Unit qzdrovakd.service not found.")));
    EXPECT_TRUE(GlobalVals::instance()->daemonRestartNeeded());
}

} // namespace
