// The update server in the main settings file, the token-removal actions in
// the daemon's file, and the greeter's theme tool, with their failures.

#include "global_vals.h"
#include "settings_fixture.h"

#include <QDir>
#include <QFile>

#include <string>

namespace {

using UpdateSettings = SettingsTest;

// The host is the piece before the first colon and the port the piece between the first and the
// second, so "a:b:c" gives "a" and "b" and the rest is dropped. With no colon the port is empty,
// and ":7000" gives an empty host with port 7000.
TEST_F(UpdateSettings, TheServerIsSplitAtEveryColon)
{
    const QList<std::tuple<QString, QString, QString>> cases{
        {QStringLiteral("update.example.com:4443"), QStringLiteral("update.example.com"), QStringLiteral("4443")},
        {QStringLiteral("update.example.com"), QStringLiteral("update.example.com"), QString()},
        {QStringLiteral("a:b:c"), QStringLiteral("a"), QStringLiteral("b")},
        {QStringLiteral(":7000"), QString(), QStringLiteral("7000")},
        {QString(), QString(), QString()}};
    for (const auto& [server, host, port] : cases) {
        m_config->setServer(server);
        EXPECT_EQ(m_controller->getUpdateServerIP(), host) << server.toStdString();
        EXPECT_EQ(m_controller->getUpdateServerPort(), port) << server.toStdString();
    }
}

TEST_F(UpdateSettings, EnableUpdateWritesTheFileThatTheNextStartReads)
{
    // enableUpdate() joins host and port with a colon and saves at once. The file is read through
    // a separate QzdrovakConfig, so values held only in the controller's memory would not pass.
    ASSERT_TRUE(m_controller->enableUpdate(QStringLiteral("10.0.0.5"), QStringLiteral("5000"), true));
    QzdrovakConfig reread(mainConfigPath());
    EXPECT_EQ(reread.server(), QStringLiteral("10.0.0.5:5000"));
    EXPECT_TRUE(reread.autoUpdate());
    // The second call turns automatic update off again, which shows that a stored true is
    // overwritten and not just left in place.
    ASSERT_TRUE(m_controller->enableUpdate(QStringLiteral("upd.example.com"), QStringLiteral("65535"), false));
    EXPECT_FALSE(QzdrovakConfig(mainConfigPath()).autoUpdate());
    EXPECT_FALSE(m_controller->getUpdateEnableAutoupdate());
    EXPECT_TRUE(m_errors.isEmpty());
}

TEST_F(UpdateSettings, AFailedSaveIsAnErrorAndFalseNotAnException)
{
    // The settings file's place taken by a folder: it cannot be replaced.
    ASSERT_TRUE(QFile::remove(mainConfigPath()));
    ASSERT_TRUE(QDir().mkpath(mainConfigPath()));
    EXPECT_FALSE(m_controller->enableUpdate(QStringLiteral("10.0.0.5"), QStringLiteral("5000"), true));
    // Comparing the whole list demands exactly one message as well as its text.
    EXPECT_EQ(m_errors, QStringList{QStringLiteral("Не удалось записать файл конфигурации")});
}

using EjectActions = SettingsTest;

TEST_F(EjectActions, SettersAskForADaemonRestartOnlyOnAChangeAndWriteNothing)
{
    // Both actions start at 1 in memory and on disk, so setting 1 again is no change and the bytes
    // kept in onDisk match the model.
    m_daemonConfig->setActionOnTokenDisabled(1);
    m_daemonConfig->setActionOnTokenDisabledRemote(1);
    ASSERT_TRUE(m_daemonConfig->save());
    const QByteArray onDisk = readAll(daemonConfigPath());
    // The restart flag lives in a process-wide singleton and outlasts the fixture. It is cleared
    // here to start from a known state, and again at the end so that later tests don't inherit it.
    GlobalVals::instance()->setDaemonRestartNeeded(false);

    m_controller->setTokenEjectAction(1);
    m_controller->setTokenEjectActionRemote(1);
    EXPECT_FALSE(GlobalVals::instance()->daemonRestartNeeded()) << "the same action again is no change";

    m_controller->setTokenEjectAction(2);
    EXPECT_TRUE(GlobalVals::instance()->daemonRestartNeeded());
    EXPECT_EQ(m_controller->getTokenEjectAction(), 2);
    // Cleared between the two setters, so that the remote setter has to raise the flag by itself.
    GlobalVals::instance()->setDaemonRestartNeeded(false);
    m_controller->setTokenEjectActionRemote(0);
    EXPECT_TRUE(GlobalVals::instance()->daemonRestartNeeded());
    EXPECT_EQ(m_controller->getTokenEjectActionRemote(), 0);
    EXPECT_EQ(readAll(daemonConfigPath()), onDisk) << "setters keep the change in memory";

    // Only updateConfig() brings the changes to disk: the reread file then holds 2 and 0 in place
    // of 1 and 1.
    ASSERT_TRUE(m_controller->updateConfig());
    QzdrovakDaemonConfig reread(daemonConfigPath());
    EXPECT_EQ(reread.actionOnTokenDisabled(), 2);
    EXPECT_EQ(reread.actionOnTokenDisabledRemote(), 0);
    EXPECT_TRUE(m_errors.isEmpty());
    GlobalVals::instance()->setDaemonRestartNeeded(false);
}

TEST_F(EjectActions, AFailedDaemonFileWriteIsReported)
{
    // The result is ignored because the file need not exist yet. If a file did stay in place, the
    // mkpath() check below would stop the test.
    QFile::remove(daemonConfigPath());
    ASSERT_TRUE(QDir().mkpath(daemonConfigPath()));
    // The setter touches memory only, so the folder in the file's place is first met by
    // updateConfig().
    m_controller->setTokenEjectAction(0);
    EXPECT_FALSE(m_controller->updateConfig());
    // A fatal check, because first() must not be called on an empty list.
    ASSERT_EQ(m_errors.size(), 1);
    EXPECT_EQ(m_errors.first(), QStringLiteral("Ошибка сохранения конфигурации в конфигурационный файл демона: "
                                               "Ошибка в процессе записи данных в конфигурационный файл"));
    GlobalVals::instance()->setDaemonRestartNeeded(false);
}

// Puts a temporary folder at the front of PATH, so that the controller finds a small shell script
// there as the greeter tool. The script records its arguments and then behaves as each test step
// asks. PATH belongs to the whole process, so the old value is kept and put back in TearDown().
class LogonTheme : public SettingsTest
{
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        ASSERT_TRUE(m_bin.isValid());
        m_path = qgetenv("PATH");
        // Only the stand-in tool and the system's programs: never a real greeter tool.
        qputenv("PATH", QFile::encodeName(m_bin.path()) + ":/usr/bin:/bin");
    }
    void TearDown() override
    {
        qputenv("PATH", m_path);
        SettingsTest::TearDown();
    }
    // The first line of the script picks sh, so the .py ending has no effect. Arguments are
    // appended to "calls" before the body runs, which records a call even when the body fails.
    // Calling tool() again replaces the script of the step before.
    void tool(const QByteArray& body)
    {
        const QString path = m_bin.filePath(QStringLiteral("qz-greeter.py"));
        writeFile(path, "#!/bin/sh\necho \"$@\" >> " + QFile::encodeName(m_bin.filePath(QStringLiteral("calls"))) + "\n" + body);
        ASSERT_EQ(shell(QStringLiteral("chmod +x ") + path), 0);
    }
    QByteArray calls() const { return readAll(m_bin.filePath(QStringLiteral("calls"))); }

    QTemporaryDir m_bin;
    QByteArray m_path;
};

TEST_F(LogonTheme, OnlyAToolThatRanAndExitedWithZeroSwitchedTheTheme)
{
    EXPECT_FALSE(m_controller->managmentThemeAuth(true)) << "no tool at all";

    tool("exit 0\n");
    EXPECT_TRUE(m_controller->managmentThemeAuth(true));
    EXPECT_TRUE(m_controller->managmentThemeAuth(false));
    // One line for each run, in order: true is passed as "-s on" and false as "-s off".
    EXPECT_EQ(calls(), QByteArray("-s on\n-s off\n"));

    tool("echo 'no greeter here' >&2\nexit 3\n");
    EXPECT_FALSE(m_controller->managmentThemeAuth(true));

    // $$ is the shell's own process number, so the script dies by a signal and has no exit code of
    // its own. That must count as a failure just as exit code 3 does.
    tool("kill -SEGV $$\n");
    EXPECT_FALSE(m_controller->managmentThemeAuth(false));
    EXPECT_TRUE(m_errors.isEmpty()) << "the theme reports by its answer; the screen shows the error";
}

} // namespace
