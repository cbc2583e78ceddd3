// The remote-access road as a person meets it (run by launcher_road.sh
// inside the sandbox, with real RDP servers and an X server of its own):
// the wizard's remote-access screen by profile makes a profile on the token
// and writes launchers onto a desktop user's desktop; the real configurator
// is started as that user with each launcher's Exec line; the PIN is typed
// into its PIN dialog; the profile's password goes from the token to the
// real client. A wrong password is refused by the server with network level
// authentication and reported; the right one passes the check and opens a
// session; a whole session against xrdp ends with the server's logoff and
// is reported as completed. While the configurator runs, no process shows
// the PIN or a password in its arguments or environment.

#include "process_files.h"
#include "x11_tools.h"
#include "sandbox_guard.h"
#include "settings_screens_fixture.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QQuickWindow>
#include <QScreen>
#include <QTest>

#include <p11-kit/pkcs11.h>
#include <xcb/xcb.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include <pwd.h>

namespace {

// Distinct enough that no other process holds it by chance.
const QString Pin = QStringLiteral("40917362");
const QString WrongPassword = QStringLiteral("Wrong pass|3");
const QString Account = QStringLiteral("alice");
const QString Domain = QStringLiteral("EXAMPLE");
const QString Server = QStringLiteral("127.0.0.1");
const QString NlaPort = QStringLiteral("3392");
const QString XrdpPort = QStringLiteral("3389");

QString environment(const char* name)
{
    return qEnvironmentVariable(name);
}

// The server account's password, from the file the road's script wrote.
QString rightPassword()
{
    return QString::fromUtf8(fileBytes(environment("DV_RDP_PASSWORD_FILE")));
}

// Looks at every process's arguments and environment that can be read,
// from another thread, until it is destroyed; counts the RDP clients seen.
class SecretScanner
{
public:
    explicit SecretScanner(QList<QByteArray> secrets) : m_secrets(std::move(secrets)), m_thread([this] { scan(); }) {}
    ~SecretScanner()
    {
        m_stop = true;
        m_thread.join();
    }
    QStringList findings()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_findings;
    }
    int clientsSeen() const { return m_clients; }

private:
    void scan()
    {
        QList<QString> clients;
        while (!m_stop) {
            for (const QString& pid : processIds()) {
                const QByteArray commandLine = processFile(pid, "cmdline");
                if (commandLine.startsWith("xfreerdp") || commandLine.contains("/xfreerdp")) {
                    if (!clients.contains(pid))
                        clients << pid;
                    m_clients = clients.size();
                }
                check(pid, "cmdline", commandLine);
                check(pid, "environ", processFile(pid, "environ"));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    void check(const QString& pid, const char* name, const QByteArray& content)
    {
        for (const QByteArray& secret : m_secrets) {
            if (!content.contains(secret))
                continue;
            QByteArray shown = content;
            shown.replace('\0', ' ');
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_findings << QStringLiteral("/proc/%1/%2: %3").arg(pid, QLatin1String(name), QString::fromUtf8(shown));
        }
    }

    const QList<QByteArray> m_secrets;
    std::atomic<bool> m_stop{ false };
    std::atomic<int> m_clients{ 0 };
    std::mutex m_mutex;
    QStringList m_findings;
    std::thread m_thread;
};

// Whether the window shows more than one colour: a window is mapped before
// it is drawn, and on a loaded machine the gap is long.
bool painted(quint32 window)
{
    const QImage image = QGuiApplication::primaryScreen()->grabWindow(window).toImage();
    for (int y = 0; y < image.height(); y += 4) {
        for (int x = 0; x < image.width(); x += 4) {
            if (image.pixel(x, y) != image.pixel(0, 0))
                return true;
        }
    }
    return false;
}

// Waits for the window to be drawn; only a fault takes a minute.
bool waitForPainted(quint32 window)
{
    return QTest::qWaitFor([window] { return painted(window); }, 60000);
}

// Asks a window to close as a window manager's close button does.
void closeWindow(quint32 window)
{
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(xcb_connect(nullptr, nullptr),
                                                                                    xcb_disconnect);
    ASSERT_EQ(xcb_connection_has_error(connection.get()), 0);
    const auto atom = [&](const char* name) {
        const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(connection.get(),
                                  xcb_intern_atom(connection.get(), 0, static_cast<uint16_t>(std::strlen(name)), name),
                                  nullptr),
            std::free);
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    };
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atom("WM_PROTOCOLS");
    event.data.data32[0] = atom("WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(connection.get(), 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
    xcb_flush(connection.get());
}

// One run of the configurator started from a launcher by the desktop user.
class LauncherRun
{
public:
    LauncherRun(const QString& launcher, const QString& program) : m_scanner(secrets())
    {
        const QStringList exec = QProcess::splitCommand(launcherExecLine(launcher));
        EXPECT_FALSE(exec.isEmpty());
        if (exec.isEmpty())
            return;
        // The launcher names the installed program; this build stands in.
        EXPECT_EQ(exec.first(), QStringLiteral("/usr/sbin/qzdrovak"));
        const QString user = environment("DV_DESKTOP_USER");
        const passwd* account = ::getpwnam(user.toLocal8Bit().constData());
        EXPECT_NE(account, nullptr);
        if (!account)
            return;
        // The stand-in token's store belongs to whoever uses the token, as a
        // real token is reachable by the user at the desk.
        runShell(QStringLiteral("chown -R %1 /var/lib/qzpkcs11-emulator").arg(user));
        QProcessEnvironment env;
        env.insert(QStringLiteral("HOME"), QString::fromLocal8Bit(account->pw_dir));
        env.insert(QStringLiteral("USER"), user);
        env.insert(QStringLiteral("LOGNAME"), user);
        env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/local/bin:/usr/bin:/bin"));
        for (const char* name : { "DISPLAY", "LANG", "LC_ALL" })
            env.insert(QLatin1String(name), environment(name));
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.setWorkingDirectory(QString::fromLocal8Bit(account->pw_dir));
        QStringList arguments{ QStringLiteral("--reuid=") + user, QStringLiteral("--regid=") + user,
                               QStringLiteral("--init-groups"), program };
        arguments += exec.mid(1);
        m_process.start(QStringLiteral("setpriv"), arguments);
        EXPECT_TRUE(m_process.waitForStarted(10000));
    }
    ~LauncherRun()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }

    // The visible window of the configurator with that title, or of the
    // program of that class whose title begins so; 0 when there is none.
    quint32 findWindow(const QString& title, const QString& owner = QString())
    {
        const QByteArray search = owner.isEmpty()
                                      ? QByteArray("search --onlyvisible --pid ") + QByteArray::number(m_process.processId())
                                      : QByteArray("search --onlyvisible --class ") + owner.toUtf8();
        for (const QString& id : xdotool(search + '\n').split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QString name = xdotool("getwindowname " + id.toUtf8() + '\n').trimmed();
            if (name == title || (!owner.isEmpty() && name.startsWith(title)))
                return id.toUInt();
        }
        return 0;
    }
    // The same, waited for while the configurator runs.
    quint32 waitForWindow(const QString& title, const QString& owner = QString())
    {
        QElapsedTimer timer;
        timer.start();
        // Generous: on a loaded two-core machine a session's end, the
        // client's exit and the box took over a minute.
        while (timer.elapsed() < 180000) {
            QCoreApplication::processEvents();
            if (const quint32 window = findWindow(title, owner))
                return window;
            if (m_process.state() == QProcess::NotRunning)
                break;
            QTest::qWait(100);
        }
        ADD_FAILURE() << "no window \"" << title.toStdString() << "\"; the configurator said:\n"
                      << output().toStdString();
        return 0;
    }
    // The person closes the client's window until the configurator is done:
    // a client that replaces its window while it settles on the server's
    // screen does not see a close sent to the one it dropped.
    void closeClient(const QString& title)
    {
        for (int attempt = 0; attempt < 10 && m_process.state() != QProcess::NotRunning; ++attempt) {
            if (const quint32 window = findWindow(title, QStringLiteral("xfreerdp")))
                closeWindow(window);
            m_process.waitForFinished(3000);
        }
    }

    // Typed on the keyboard into that window.
    // Keys go to a window once it is drawn and has the focus: a window just
    // mapped may not take input yet on a loaded machine.
    static void type(quint32 window, const QString& text)
    {
        EXPECT_TRUE(waitForPainted(window));
        xdotool("windowfocus --sync " + QByteArray::number(window) + "\ntype --delay 40 " + text.toUtf8() + '\n');
    }
    static void pressEnter(quint32 window)
    {
        EXPECT_TRUE(waitForPainted(window));
        xdotool("windowfocus --sync " + QByteArray::number(window) + "\nkey Return\n");
    }

    int exitCode()
    {
        // The event loops of the waits may have seen the end already.
        if (m_process.state() != QProcess::NotRunning) {
            EXPECT_TRUE(m_process.waitForFinished(60000)) << output().toStdString();
        }
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }
    QString output()
    {
        m_output += QString::fromUtf8(m_process.readAll());
        return m_output;
    }
    SecretScanner& scanner() { return m_scanner; }

private:
    static QList<QByteArray> secrets()
    {
        return { Pin.toUtf8(), WrongPassword.toUtf8(), rightPassword().toUtf8() };
    }

    SecretScanner m_scanner;
    QProcess m_process;
    QString m_output;
};

class LauncherRoad : public SettingsScreensTest
{
protected:
    void SetUp() override
    {
        const QString ctl = QStringLiteral(DV_QZEMU_CTL);
        ASSERT_EQ(QProcess::execute(ctl, { QStringLiteral("init") }), 0);
        QProcess reader;
        reader.start(ctl, { QStringLiteral("add-reader") });
        ASSERT_TRUE(reader.waitForFinished(10000));
        const QString slot = QString::fromUtf8(reader.readAllStandardOutput()).trimmed();
        ASSERT_EQ(QProcess::execute(ctl, { QStringLiteral("add-token"), QStringLiteral("--slot-id"), slot,
                                           QStringLiteral("--label"), QStringLiteral("Remote"),
                                           QStringLiteral("--user-pin"), Pin }),
                  0);
        m_slot = slot.toULong(nullptr, 0);
        setUpWithTheOnlyToken();
    }
    void TearDown() override
    {
        SettingsScreensTest::TearDown();
        C_Finalize(nullptr);
    }

    // The administrator's way to the remote-access screen by profile: remote
    // access as the kind of logon, no PKI, the token.
    void enterProfileScreen()
    {
        // The wizard started again: back to its first screen.
        m_driver->window()->show();
        evaluate(QStringLiteral("stackView.pop(null)"));
        evaluate(QStringLiteral("gotoNext(chooseAuthScreen, 'chooseAuthScreen')"));
        ASSERT_TRUE(m_driver->waitForScreen(QStringLiteral("chooseAuthScreen")));
        ASSERT_TRUE(m_driver->click(QStringLiteral("authRemote")));
        ASSERT_TRUE(m_driver->click(QStringLiteral("nextButton")));
        // The client's packages are installed: no question on the way.
        ASSERT_TRUE(m_driver->waitForScreen(QStringLiteral("choosePkiScreen")));
        EXPECT_EQ(m_driver->find(QStringLiteral("notificationWindow")), nullptr);
        ASSERT_TRUE(m_driver->click(QStringLiteral("methodNoPki")));
        ASSERT_TRUE(m_driver->click(QStringLiteral("nextButton")));
        ASSERT_TRUE(m_driver->waitForScreen(QStringLiteral("chooseTokenScreen")));
        ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("tokenRow_0")) != nullptr; }));
        ASSERT_TRUE(m_driver->click(QStringLiteral("tokenRow_0")));
        ASSERT_TRUE(m_driver->click(QStringLiteral("nextButton")));
        ASSERT_TRUE(m_driver->waitForScreen(QStringLiteral("remoteAccessSettingsScreen")));
    }

    // A window of the screen's buttons, the token's PIN given first when it
    // is asked (choosing the token again forgets it).
    void openWithPin(const QString& windowItem)
    {
        const auto shown = [&](const QString& name) { return m_driver->find(name) != nullptr; };
        ASSERT_TRUE(waitFor([&] { return shown(QStringLiteral("tokenAuthWindow")) || shown(windowItem); }));
        if (shown(QStringLiteral("tokenAuthWindow"))) {
            setProperty(QStringLiteral("tokenAuthPin"), "text", Pin);
            ASSERT_TRUE(m_driver->click(QStringLiteral("tokenAuthOk")));
        }
        ASSERT_TRUE(waitFor([&] { return shown(windowItem); }));
    }

    // The administrator's clicks: a new profile through the screen's own
    // button, the PIN asked first.
    void createProfile(const QString& password)
    {
        ASSERT_TRUE(m_driver->click(QStringLiteral("createProfileButton")));
        ASSERT_NO_FATAL_FAILURE(openWithPin(QStringLiteral("networkProfileCreate")));
        setProperty(QStringLiteral("networkProfileUserName"), "text", Account);
        setProperty(QStringLiteral("networkProfileDomain"), "text", Domain.toLower());
        setProperty(QStringLiteral("networkProfilePassword"), "text", password);
        picture(QStringLiteral("road_profile_create"));
        ASSERT_TRUE(m_driver->click(QStringLiteral("networkProfileCreate")));
        EXPECT_EQ(takeNotification(), shown("CreateNetworkProfileWindow", "Профиль успешно создан"));
        ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("profileRow0")) != nullptr; }));
    }

    void changeProfilePassword(const QString& password)
    {
        ASSERT_NO_FATAL_FAILURE(enterProfileScreen());
        ASSERT_TRUE(waitFor([&] { return m_driver->find(QStringLiteral("profileRow0")) != nullptr; }));
        ASSERT_TRUE(m_driver->click(QStringLiteral("editProfileButton")));
        ASSERT_NO_FATAL_FAILURE(openWithPin(QStringLiteral("editNetworkProfileSave")));
        setProperty(QStringLiteral("editNetworkProfilePassword"), "text", password);
        ASSERT_TRUE(m_driver->click(QStringLiteral("editNetworkProfileSave")));
        EXPECT_EQ(takeNotification(), shown("EditNetworkProfileWindow", "Профиль успешно отредактирован"));
    }

    // The launcher for that port, written where the path field says (the
    // field proposes the desktop user's desktop); its path.
    QString writeLauncher(const QString& port, const QString& typedPath)
    {
        setProperty(QStringLiteral("remoteAddressField"), "text", Server);
        setProperty(QStringLiteral("remotePortField"), "text", port);
        if (!typedPath.isEmpty())
            setProperty(QStringLiteral("remotePathField"), "text", typedPath);
        const QString path = text(QStringLiteral("remotePathField"));
        EXPECT_TRUE(m_driver->click(QStringLiteral("nextButton")));
        const QString notice = takeNotification();
        EXPECT_TRUE(notice.startsWith(shown("RemoteAccessSettingsScreen", "Ярлык для запуска удаленной сессии создан")))
            << notice.toStdString();
        EXPECT_TRUE(m_driver->waitForScreen(QStringLiteral("finishScreen")));
        // Remote access changes nothing of this workstation's logon: only the
        // remote session's token-removal actions, no reboot, no logon theme.
        EXPECT_NE(m_driver->find(QStringLiteral("finishEjectRemoteClose")), nullptr);
        EXPECT_EQ(m_driver->find(QStringLiteral("finishEjectBlock")), nullptr);
        EXPECT_EQ(m_driver->find(QStringLiteral("finishTheme")), nullptr);
        EXPECT_FALSE(m_driver->property(QStringLiteral("finishReboot"), "checked").toBool());
        picture(QStringLiteral("road_finish"));
        return path.endsWith(QLatin1String(".desktop")) ? path : path + QStringLiteral(".desktop");
    }

    void expectValidLauncher(const QString& path, const QString& port)
    {
        QProcess validate;
        validate.start(QStringLiteral("desktop-file-validate"), { path });
        ASSERT_TRUE(validate.waitForFinished(30000));
        EXPECT_EQ(validate.exitCode(), 0) << validate.readAll().constData();
        EXPECT_EQ(QFileInfo(path).owner(), environment("DV_DESKTOP_USER"));
        EXPECT_EQ(QProcess::splitCommand(launcherExecLine(path)),
                  (QStringList{ QStringLiteral("/usr/sbin/qzdrovak"), QStringLiteral("--rdp-server=") + Server,
                                QStringLiteral("--rdp-port=") + port, QStringLiteral("--profile-user=") + Account,
                                QStringLiteral("--profile-host=") + Domain,
                                QStringLiteral("--slot-id=") + QString::number(m_slot, 16) }));
    }

    // The whole screen as the person sees it, the configurator's windows and
    // the client's included.
    void screenPicture(const QString& name, quint32 drawn = 0)
    {
        if (drawn != 0) {
            EXPECT_TRUE(waitForPainted(drawn)) << name.toStdString();
        }
        const QString dir = QStringLiteral(DV_SCREENSHOT_DIR "/remote_road");
        QDir().mkpath(dir);
        const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
        EXPECT_TRUE(screen.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"))) << name.toStdString();
    }

    // The PIN typed into the configurator's PIN dialog. The wizard has
    // been closed: the desktop shows only what the launcher started.
    void enterPin(LauncherRun& run, const QString& pin = Pin)
    {
        m_driver->window()->hide();
        const quint32 dialog = run.waitForWindow(shown("FreeRDPExecutor", "Введите PIN"));
        ASSERT_NE(dialog, 0U);
        screenPicture(QStringLiteral("pin_dialog"), dialog);
        LauncherRun::type(dialog, pin);
        screenPicture(QStringLiteral("pin_typed"), dialog);
        LauncherRun::pressEnter(dialog);
    }

    // A box of the configurator's, confirmed with Enter.
    void confirmBox(LauncherRun& run, const char* title, const QString& picture)
    {
        const quint32 box = run.waitForWindow(shown("FreeRDPExecutor", title));
        ASSERT_NE(box, 0U);
        screenPicture(picture, box);
        LauncherRun::pressEnter(box);
    }

    static void expectNoSecretSeen(LauncherRun& run)
    {
        EXPECT_GT(run.scanner().clientsSeen(), 0);
        EXPECT_EQ(run.scanner().findings(), QStringList());
    }

    unsigned long m_slot = 0;
};

TEST_F(LauncherRoad, ProfileLauncherOpensSessionsWithTheTokensPassword)
{
    const QString program = environment("DV_QZDROVAK");
    ASSERT_FALSE(program.isEmpty());
    // The look for secrets finds one where it is: here in a process's
    // environment.
    {
        SecretScanner scanner({ Pin.toUtf8() });
        QProcess holder;
        QProcessEnvironment env;
        env.insert(QStringLiteral("DV_HELD"), Pin);
        holder.setProcessEnvironment(env);
        holder.start(QStringLiteral("/bin/sleep"), { QStringLiteral("10") });
        ASSERT_TRUE(holder.waitForStarted(10000));
        EXPECT_TRUE(waitFor([&] { return !scanner.findings().isEmpty(); }));
        holder.kill();
        holder.waitForFinished(10000);
    }

    ASSERT_NO_FATAL_FAILURE(enterProfileScreen());
    ASSERT_NO_FATAL_FAILURE(createProfile(WrongPassword));
    picture(QStringLiteral("road_profile_listed"));
    // The first launcher goes where the screen proposes: the desktop of the
    // user who started the wizard.
    const QString nlaLauncher = writeLauncher(NlaPort, QString());
    const passwd* desktopUser = ::getpwnam(environment("DV_DESKTOP_USER").toLocal8Bit().constData());
    ASSERT_NE(desktopUser, nullptr);
    const QString desktop = QString::fromLocal8Bit(desktopUser->pw_dir) + QStringLiteral("/Desktop");
    EXPECT_EQ(nlaLauncher, desktop + shown("RemoteShortcutFields", "/Удаленный доступ.desktop"));
    ASSERT_NO_FATAL_FAILURE(expectValidLauncher(nlaLauncher, NlaPort));
    ASSERT_NO_FATAL_FAILURE(enterProfileScreen());
    const QString xrdpLauncher = writeLauncher(XrdpPort, desktop + QStringLiteral("/xrdp"));
    ASSERT_NO_FATAL_FAILURE(expectValidLauncher(xrdpLauncher, XrdpPort));
    const QString errorTitle = QStringLiteral("Ошибка сессии удаленного доступа(%1).").arg(Server);

    // A mistyped PIN: the token refuses it and no client is started.
    {
        LauncherRun run(nlaLauncher, program);
        ASSERT_NO_FATAL_FAILURE(enterPin(run, QStringLiteral("11112222")));
        ASSERT_NO_FATAL_FAILURE(confirmBox(run, "Ошибка", QStringLiteral("wrong_pin_box")));
        EXPECT_EQ(run.exitCode(), 1);
        const QString said = run.output();
        EXPECT_TRUE(said.contains(errorTitle + QStringLiteral("\n\n\n") + shown("Token", "Неправильный PIN-код")))
            << said.toStdString();
        EXPECT_FALSE(said.contains(QStringLiteral("xfreerdp"))) << said.toStdString();
        EXPECT_EQ(run.scanner().clientsSeen(), 0);
        EXPECT_EQ(run.scanner().findings(), QStringList());
    }

    // The wrong password: the server refuses the check and the session; the
    // client's exit is reported.
    {
        LauncherRun run(nlaLauncher, program);
        ASSERT_NO_FATAL_FAILURE(enterPin(run));
        ASSERT_NO_FATAL_FAILURE(confirmBox(run, "Ошибка", QStringLiteral("wrong_password_box")));
        EXPECT_EQ(run.exitCode(), 147);
        const QString said = run.output();
        EXPECT_TRUE(said.contains(QStringLiteral("xfreerdp /v:127.0.0.1:3392 /u:alice /d:EXAMPLE +auth-only")))
            << said.toStdString();
        EXPECT_EQ(said.count(QStringLiteral("xfreerdp exit code: 147")), 2) << said.toStdString();
        EXPECT_TRUE(said.contains(errorTitle + QStringLiteral("\n\n\nОшибка в процессе запуска сессии удаленного доступа. "
                                                              "Возможно, пароль пользователя устарел.")))
            << said.toStdString();
        expectNoSecretSeen(run);
    }

    // The administrator puts the right password into the profile; the check
    // passes against network level authentication and the session opens
    // with it; the person closes the session's window.
    ASSERT_NO_FATAL_FAILURE(changeProfilePassword(rightPassword()));
    {
        LauncherRun run(nlaLauncher, program);
        ASSERT_NO_FATAL_FAILURE(enterPin(run));
        const quint32 session = run.waitForWindow(QStringLiteral("FreeRDP: 127.0.0.1:3392"), QStringLiteral("xfreerdp"));
        ASSERT_NE(session, 0U);
        screenPicture(QStringLiteral("nla_session"), session);
        run.closeClient(QStringLiteral("FreeRDP: 127.0.0.1:3392"));
        EXPECT_EQ(run.exitCode(), 0);
        const QString said = run.output();
        const int check = said.indexOf(QStringLiteral("xfreerdp exit code: 0"));
        const int session_ = said.indexOf(QStringLiteral("xfreerdp /v:127.0.0.1:3392 /u:alice /d:EXAMPLE /smartcard /f"));
        EXPECT_GE(check, 0) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("Authentication only, exit status 0"))) << said.toStdString();
        EXPECT_GT(session_, check) << said.toStdString();
        EXPECT_FALSE(said.contains(QStringLiteral("Ошибка"))) << said.toStdString();
        expectNoSecretSeen(run);
    }

    // A whole session against xrdp: the desktop starts for the account, the
    // server logs it off, and the end is reported as a completed session.
    {
        const QString home = environment("DV_RDP_DESKTOP_HOME");
        LauncherRun run(xrdpLauncher, program);
        ASSERT_NO_FATAL_FAILURE(enterPin(run));
        const quint32 session = run.waitForWindow(QStringLiteral("FreeRDP: 127.0.0.1"), QStringLiteral("xfreerdp"));
        ASSERT_NE(session, 0U);
        // The shell makes the file before it writes the name into it: the
        // mark is there once it holds a whole line.
        ASSERT_TRUE(waitFor([&] { return fileBytes(home + QStringLiteral("/desktop-started")).endsWith('\n'); }))
            << run.output().toStdString();
        EXPECT_EQ(fileBytes(home + QStringLiteral("/desktop-started")), QByteArray("alice\n"));
        // That desktop may be the session xrdp made for the configurator's
        // credentials check, which the client then reconnects to: the session
        // is the client's once xrdp has joined it to the session's X server.
        // A log-off before that ends the X server under a client that is
        // still connecting, and the client then waits for ever.
        ASSERT_TRUE(waitFor([] { return fileBytes(QStringLiteral("/var/log/xrdp.log")).contains("connected to X11rdp_pid="); }))
            << fileBytes(QStringLiteral("/var/log/xrdp.log")).right(4000).toStdString();
        // The session's desktop draws nothing of its own: the picture shows
        // the client's window once the desktop has started.
        screenPicture(QStringLiteral("xrdp_session"));
        QFile logOff(home + QStringLiteral("/log-off"));
        ASSERT_TRUE(logOff.open(QIODevice::WriteOnly));
        logOff.close();
        ASSERT_NO_FATAL_FAILURE(confirmBox(run, "Уведомление", QStringLiteral("xrdp_session_ended")));
        EXPECT_EQ(run.exitCode(), 12);
        const QString said = run.output();
        EXPECT_TRUE(said.contains(QStringLiteral("Сессия удаленного доступа успешно завершена"))) << said.toStdString();
        expectNoSecretSeen(run);
    }
}

} // namespace

int main(int argc, char** argv)
{
    requireSandbox();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    // "hostname -d" answers from /etc/hosts.
    runShell(QStringLiteral("echo \"127.0.1.1 $(hostname) $(hostname -s)\" >> /etc/hosts"));
    // The desktop user started the wizard through pkexec.
    qunsetenv("SUDO_USER");
    const passwd* user = ::getpwnam(qgetenv("DV_DESKTOP_USER").constData());
    if (!user)
        return 97;
    qputenv("PKEXEC_UID", QByteArray::number(user->pw_uid));
    return RUN_ALL_TESTS();
}
