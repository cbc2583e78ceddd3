// One key press acts once, whatever its handler runs meanwhile. The keys go
// through the X server as a keyboard sends them, the press and the release
// each in its own turn: Enter on step 1's remote-access choice, whose
// handler checks the client's packages, leads to step 2 only; Enter on
// another action of a token-removal window, whose handler restarts the
// daemon, leaves the "saved" notice shown until it is answered, after which
// the keys are back on the ⏏ that opened the window; a key pressed while a
// program or a token task is waited for does nothing.

#include "pool_task.h"
#include "process_runner.h"
#include "settings_screens_fixture.h"

#include <QAbstractNativeEventFilter>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <p11-kit/pkcs11.h>

#include <functional>
#include <utility>

namespace {

class OneKeyPress : public SettingsScreensTest
{
protected:
    // An empty token, for the remote screen's profile list; the window with
    // the keyboard of the display.
    void SetUp() override
    {
        const QString store = m_dir.filePath(QStringLiteral("store"));
        ASSERT_EQ(runShell(QStringLiteral("ctl='%1'; store='%2'; \"$ctl\" --store \"$store\" init"
                                          " && slot=$(\"$ctl\" --store \"$store\" add-reader)"
                                          " && \"$ctl\" --store \"$store\" add-token --slot-id \"$slot\" > /dev/null")
                               .arg(QStringLiteral(DV_QZEMU_CTL), store)),
                  0);
        qputenv("QZPKCS11_EMULATOR_STORE", store.toLocal8Bit());
        ASSERT_NO_FATAL_FAILURE(setUpWithTheOnlyToken());
        m_driver->window()->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_driver->window()));
    }

    void TearDown() override
    {
        qputenv("PATH", m_path);
        SettingsScreensTest::TearDown();
        C_Finalize(nullptr);
        qunsetenv("QZPKCS11_EMULATOR_STORE");
    }

    void realKey(Qt::Key key) { ASSERT_TRUE(m_driver->keyOnDisplay(key)) << "the program never came round to the key"; }

    void expectFocus(const QString& objectName)
    {
        EXPECT_TRUE(waitFor([&] { return m_driver->focusShownOn(objectName); }))
            << "the focus is on " << m_driver->focusedName().toStdString() << ", not on " << objectName.toStdString();
    }

    // A stand-in for a system tool, found before the real one, that takes
    // about the time the real one takes: long enough for the key's release
    // to come while the handler that ran it still waits.
    void slowTool(const QString& name, const QByteArray& body)
    {
        const QString bin = m_dir.filePath(QStringLiteral("bin"));
        ASSERT_TRUE(QDir().mkpath(bin));
        QFile tool(bin + QLatin1Char('/') + name);
        ASSERT_TRUE(tool.open(QIODevice::WriteOnly));
        tool.write("#!/bin/sh\nsleep 0.3\n" + body);
        tool.close();
        tool.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("PATH", QFile::encodeName(bin) + ':' + m_path);
    }

    // The screen pushed as main.qml pushes it, with its own next and back.
    void enter(const QString& screen)
    {
        evaluate(QStringLiteral("gotoNext(%1, '%1')").arg(screen));
        ASSERT_TRUE(m_driver->waitForScreen(screen)) << "now on " << m_driver->currentScreen().toStdString();
    }

    QTemporaryDir m_dir;
    const QByteArray m_path = qgetenv("PATH");
};

TEST_F(OneKeyPress, EnterOnTheRemoteChoiceOfStepOneGoesOneStep)
{
    // Every package of the remote-desktop client present: no question
    // between the steps.
    ASSERT_NO_FATAL_FAILURE(slowTool(QStringLiteral("dpkg"), "echo \"ii  $2  1.0  amd64  package\"\n"));
    ASSERT_NO_FATAL_FAILURE(enter(QStringLiteral("chooseAuthScreen")));
    EXPECT_EQ(evaluate(QStringLiteral("counter")).toInt(), 1);
    ASSERT_TRUE(waitFor([&] { return m_driver->focused() != nullptr; }));
    for (int i = 0; i < 3 && !m_driver->focusShownOn(QStringLiteral("authRemote")); ++i)
        ASSERT_NO_FATAL_FAILURE(realKey(Qt::Key_Down));
    expectFocus(QStringLiteral("authRemote"));
    ASSERT_TRUE(evaluate(QStringLiteral("Config.authIsRemoteControl")).toBool());

    ASSERT_NO_FATAL_FAILURE(realKey(Qt::Key_Return));
    EXPECT_EQ(m_driver->currentScreen().toStdString(), "choosePkiScreen");
    EXPECT_EQ(evaluate(QStringLiteral("counter")).toInt(), 2);
    picture(QStringLiteral("one_press_remote_choice"));
}

// Notes the presses of Tab that come to the window, and those of them that
// came while the test's wait was still going on.
class PressLog : public QObject
{
public:
    bool waiting = false;
    int presses = 0;
    int pressesWhileWaiting = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Tab) {
            ++presses;
            pressesWhileWaiting += waiting ? 1 : 0;
        }
        return QObject::eventFilter(watched, event);
    }
};

// Notes, by a file the waits below look for, that the display's key
// release came to the program: at the level of the X connection, before
// anything the wait installs could drop it.
class KeyReleaseSeen : public QAbstractNativeEventFilter
{
public:
    explicit KeyReleaseSeen(QString flag) : m_flag(std::move(flag)) {}

    bool nativeEventFilter(const QByteArray& eventType, void* message, long* /*result*/) override
    {
        // The X protocol's KeyRelease event; the top bit marks one sent by
        // a client rather than the server.
        constexpr quint8 kKeyRelease = 3;
        if (eventType == "xcb_generic_event_t" && (*static_cast<const quint8*>(message) & 0x7f) == kKeyRelease) {
            QFile flag(m_flag);
            static_cast<void>(flag.open(QIODevice::WriteOnly));
        }
        return false;
    }

private:
    const QString m_flag;
};

// The window stays painted while a handler waits for its program or for a
// token task behind the preloader, but a key pressed meanwhile does nothing,
// as nothing reacts under the preloader: inside the wait it would reach the
// screen under the handler or reset the press being handled, and after it
// it would act on what the handler left, which the user has not seen yet.
// The next key after the wait comes as always.
TEST_F(OneKeyPress, AKeyPressedDuringAWaitIsDropped)
{
    // Each wait lasts until the key sent from inside it has come to the
    // program (its release last), within the command time-out.
    const QString flag = m_dir.filePath(QStringLiteral("key-came"));
    const std::pair<const char*, std::function<void()>> waits[] = {
        { "program",
          [&] {
              EXPECT_EQ(runProgram(QStringLiteral("sh"),
                                   { QStringLiteral("-c"), QStringLiteral("until [ -e \"$0\" ]; do sleep 0.05; done"), flag },
                                   {})
                            .exitCode,
                        0);
          } },
        { "token task",
          [&] {
              runPoolTask([&] {
                  QDeadlineTimer limit(60000);
                  while (!QFile::exists(flag) && !limit.hasExpired())
                      QThread::msleep(20);
              });
          } },
    };
    KeyReleaseSeen seen(flag);
    qApp->installNativeEventFilter(&seen);
    for (const auto& [name, wait] : waits) {
        SCOPED_TRACE(name);
        QFile::remove(flag);
        PressLog log;
        m_driver->window()->installEventFilter(&log);
        // Sent from inside the wait, as a user's key comes while it lasts.
        QTimer::singleShot(0, [&] { EXPECT_TRUE(m_driver->sendKeyToDisplay(Qt::Key_Tab)); });
        log.waiting = true;
        wait();
        log.waiting = false;
        ASSERT_TRUE(QFile::exists(flag)) << "the key never came during the wait";
        EXPECT_EQ(log.pressesWhileWaiting, 0);
        // The display sends the keys in order: once this one came, the one
        // of the wait had come before it.
        ASSERT_NO_FATAL_FAILURE(realKey(Qt::Key_Tab));
        EXPECT_EQ(log.presses, 1) << "a key of the wait came after it";
        m_driver->window()->removeEventFilter(&log);
    }
    qApp->removeNativeEventFilter(&seen);
}

// From ⏏ by Enter, Up from the stored action to the first one, Enter:
// saved, and the notice waits for an Enter of its own.
TEST_F(OneKeyPress, EnterOnAnotherRemovalActionShowsTheNoticeUntilAnswered)
{
    struct Case {
        const char* screen;
        const char* window;
        const char* store;
        const char* read;
        const char* first;
        const char* stored;
    };
    const Case cases[] = {
        { "chooseChangePolicyNoToken", "tokenEjectActionWindow", "setTokenEjectAction", "getTokenEjectAction",
          "ejectDoNothing", "ejectBlockSession" },
        { "remoteAccessSettingsScreen", "tokenEjectActionRemoteWindow", "setTokenEjectActionRemote",
          "getTokenEjectActionRemote", "ejectRemoteDoNothing", "ejectRemoteClose" },
    };
    ASSERT_NO_FATAL_FAILURE(slowTool(QStringLiteral("systemctl"), "exit 0\n"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        const QString window = QLatin1String(c.window);
        evaluate(QStringLiteral("ConfigurationController.%1(1)").arg(QLatin1String(c.store)));
        ASSERT_NO_FATAL_FAILURE(enter(QLatin1String(c.screen)));
        ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("preloader")) == nullptr; }));
        m_driver->tabUntil(QStringLiteral("tokenEjectButton"));
        expectFocus(QStringLiteral("tokenEjectButton"));

        ASSERT_NO_FATAL_FAILURE(realKey(Qt::Key_Return));
        ASSERT_TRUE(waitFor([&] { return m_driver->find(window) != nullptr; }));
        expectFocus(QLatin1String(c.stored));
        ASSERT_NO_FATAL_FAILURE(realKey(Qt::Key_Up));
        expectFocus(QLatin1String(c.first));

        ASSERT_NO_FATAL_FAILURE(realKey(Qt::Key_Return));
        EXPECT_EQ(evaluate(QStringLiteral("ConfigurationController.%1()").arg(QLatin1String(c.read))).toInt(), 0);
        EXPECT_EQ(m_driver->find(window), nullptr);
        if (m_driver->find(QStringLiteral("notificationWindow")) == nullptr) {
            ADD_FAILURE() << "the notice went with the same key";
            continue;
        }
        EXPECT_EQ(text(QStringLiteral("notificationText")), shown("EjectActionWindow", "Настройки успешно сохранены."));
        expectFocus(QStringLiteral("notificationOk"));
        picture(QStringLiteral("one_press_") + window + QStringLiteral("_saved"));

        ASSERT_NO_FATAL_FAILURE(realKey(Qt::Key_Return));
        EXPECT_EQ(m_driver->find(QStringLiteral("notificationWindow")), nullptr);
        expectFocus(QStringLiteral("tokenEjectButton"));
    }
}

} // namespace
