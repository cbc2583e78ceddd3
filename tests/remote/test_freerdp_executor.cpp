// The remote-desktop executor against a recording stand-in for the client:
// the exit codes and output markers that decide what the user is told and
// what the launcher gets back, the secret's way to the client, and the
// certificate logon. The real client against real servers is the road test.
#include "emulated_token.h"
#include "modal_watcher.h"
#include "process_files.h"
#include "x11_tools.h"

#include "custommessagebox.h"
#include "editprofilewidget.h"
#include "executor.h"
#include "freerdp_executor.h"
#include "token.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>

#include <QRegularExpression>

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <thread>

#include <signal.h>
#include <unistd.h>
#include <ostream>

// Readable texts in failure messages.
void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

const QString Pin = QStringLiteral("12345678");
const QString User = QStringLiteral("alice");
const QString Domain = QStringLiteral("EXAMPLE");
const QString Server = QStringLiteral("10.0.0.5");
// Blanks and shell characters: the secret must reach the client unchanged.
const QString Password = QStringLiteral("Pa ss|w'ord$1");

QString inDays(int days)
{
    return QDate::currentDate().addDays(days).toString(QStringLiteral("dd.MM.yyyy"));
}

class FreeRdpExecutorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("bin"))));
        ASSERT_TRUE(QFile::link(QStringLiteral(DV_FAKE_XFREERDP), dir.filePath(QStringLiteral("bin/xfreerdp"))));
        savedPath = qgetenv("PATH");
        qputenv("PATH", dir.filePath(QStringLiteral("bin")).toUtf8() + ':' + savedPath);
        qputenv("DV_FAKE_RDP_DIR", dir.path().toUtf8());
        slot = store.addToken(QStringLiteral("Orvane Lumen"), Pin);
        ASSERT_TRUE(store.initialise());
        {
            Token token(Pin, slot);
            ASSERT_NE(token.createProfile(User, Domain, Password, false), 0UL);
        }
        // The executor initialises the library itself.
        C_Finalize(nullptr);
    }
    void TearDown() override
    {
        qputenv("PATH", savedPath);
        qunsetenv("DV_FAKE_RDP_DIR");
    }

    void plan(const QString& kind, const QStringList& lines)
    {
        QFile file(dir.filePath(kind + QStringLiteral(".plan")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    }
    QStringList lines(const QString& name) const
    {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList result = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        result.removeLast();
        return result;
    }
    // The argument lists of each run of that kind, in order.
    QList<QStringList> runs(const QString& kind) const
    {
        QList<QStringList> result{ QStringList() };
        for (const QString& line : lines(kind + QStringLiteral(".args"))) {
            if (line == QLatin1String("----"))
                result.append(QStringList());
            else
                result.last().append(line);
        }
        result.removeLast();
        return result;
    }

    // Runs the executor to its end, answering its windows; the exit status.
    int run(bool smartcard = false, const QString& user = User, const QString& server = Server,
            const QString& port = QString())
    {
        ModalWatcher watcher([this](QDialog* dialog) { answer(dialog); });
        FreeRDPExecutor executor(user, server, Domain, port, slot, true, smartcard);
        try {
            executor.execute();
        } catch (const ChainEnd& end) {
            return end.status;
        }
        ADD_FAILURE() << "the executor returned instead of ending the chain";
        return -1;
    }

    void answer(QDialog* dialog)
    {
        if (auto* input = qobject_cast<QInputDialog*>(dialog)) {
            pinAsked = input->windowTitle() + QLatin1Char('|') + input->labelText();
            if (pinAnswer) {
                input->setTextValue(*pinAnswer);
                input->accept();
            } else {
                input->reject();
            }
        } else if (auto* profile = qobject_cast<EditProfileWidget*>(dialog)) {
            profile->findChild<QLineEdit*>()->setText(newPassword);
            for (QPushButton* button : profile->findChildren<QPushButton*>()) {
                if (button->text() == QLatin1String("OK"))
                    button->click();
            }
        } else if (qobject_cast<CustomMessageBox*>(dialog)) {
            QStringList parts{ dialog->windowTitle() };
            for (QLabel* label : dialog->findChildren<QLabel*>()) {
                if (!label->text().isEmpty())
                    parts << label->text();
            }
            const QTextEdit* details = dialog->findChild<QTextEdit*>();
            if (details && !details->toPlainText().isEmpty())
                parts << details->toPlainText();
            boxes << parts.join(QStringLiteral(" / "));
            dialog->accept();
        }
    }

    QTemporaryDir dir;
    QByteArray savedPath;
    EmulatedTokenStore store;
    CK_SLOT_ID slot = 0;
    std::optional<QString> pinAnswer = Pin;
    QString pinAsked;
    QString newPassword = QStringLiteral("New pass 2");
    QStringList boxes;
};

const QString ErrorTitle = QStringLiteral("Ошибка сессии удаленного доступа(10.0.0.5).\n\n");
const QString Completed = QStringLiteral("Уведомление / Сессия удаленного доступа успешно завершена / "
                                         "Для выхода нажмите кнопку \"OK\"");

struct CodeCase {
    const char* name;
    QStringList checkPlan;
    QStringList sessionPlan;
    int status;
    // The kinds of the runs in order ("check", "session").
    QStringList runs;
    // Each box as "title / text / details"; a box's text is matched by its
    // beginning only when it ends in "...".
    QStringList boxes;
    bool sessionWithoutNla = false;
};

const QString AuthOnly = QStringLiteral("0|Authentication only, exit status 0|");

QList<CodeCase> codeCases()
{
    const QString error = QStringLiteral("Ошибка / ") + ErrorTitle + QStringLiteral(" / ");
    return {
        { "checked then session ends with 12", { AuthOnly }, { QStringLiteral("12||") }, 12,
          { "check", "session" }, { Completed } },
        { "session ends with 11", { AuthOnly }, { QStringLiteral("11||") }, 11, { "check", "session" }, { Completed } },
        { "session ends cleanly", { AuthOnly }, { QStringLiteral("0||") }, 0, { "check", "session" }, {} },
        { "expired password runs without NLA", { QStringLiteral("149||") }, { QStringLiteral("0||") }, 0,
          { "check", "session" }, {}, true },
        { "server missing", { QStringLiteral("131|ERRCONNECT_CONNECT_FAILED|") }, {}, 1, { "check" },
          { error + QStringLiteral("Ошибка в процессе проверки сессии удаленного доступа. Возможно, указанный сервер "
                                   "отсутствует в сети (Проверьте настройку Network Level Authentication).") } },
        { "132 retried without NLA", { QStringLiteral("132||"), AuthOnly }, { QStringLiteral("0||") }, 0,
          { "check", "check", "session" }, {}, true },
        { "invalid sigil", { QStringLiteral("24|Invalid sigil|") }, {}, 1, { "check" },
          { QStringLiteral("Ошибка / Ошибка вызова xfreerdp. Возможно в логине или пароле есть неподдерживаемые "
                           "символы. / Попробуйте использовать другой логин или пароль, без специальных символов. "
                           "\nКод ошибки xfreerdp: 24") } },
        { "24 without the marker is a licence error", { QStringLiteral("24||") }, {}, 1, { "check" },
          { QStringLiteral("Ошибка / Ошибка в процессе проверки лицензии в ходе сессии удаленного доступа / "
                           "Код ошибки: 24") } },
        { "licence error 16", { QStringLiteral("16||") }, {}, 1, { "check" },
          { QStringLiteral("Ошибка / Ошибка в процессе проверки лицензии в ходе сессии удаленного доступа / "
                           "Код ошибки: 16") } },
        { "0 without the marker warns, SSL", { QStringLiteral("0|SSL_NOT_ALLOWED_BY_SERVER|") },
          { QStringLiteral("0||") }, 0, { "check", "session" },
          { QStringLiteral("Внимание / Не удалось проверить аутентификационные данные / "
                           "На целевом рабочем месте не включена поддержка SSL") } },
        { "0 without the marker warns", { QStringLiteral("0||") }, { QStringLiteral("0||") }, 0,
          { "check", "session" },
          { QStringLiteral("Внимание / Не удалось проверить аутентификационные данные / "
                           "Проверьте корректность настройки удаленного доступа на целевом рабочем месте") } },
        { "other check code runs the session", { QStringLiteral("147||") }, { QStringLiteral("0||") }, 0,
          { "check", "session" }, {} },
        { "session logon failure", { AuthOnly }, { QStringLiteral("134|ERRCONNECT_LOGON_FAILURE|") }, 134,
          { "check", "session" },
          { error + QStringLiteral("Ошибка в процессе подключения к серверу с профилем пользователя \" alice \". "
                                   "Возможно, указанные вами данные недействительны (Проверьте данные на профиле "
                                   "или обратитесь к администратору).") } },
        { "session server gone", { AuthOnly }, { QStringLiteral("131|Network disconnect!|") }, 131,
          { "check", "session" },
          { error + QStringLiteral("Ошибка в процессе запуска сессии удаленного доступа. Возможно, указанный сервер "
                                   "отсутствует в сети или некорректно настроен (Проверьте настройку Network Level "
                                   "Authentication).") } },
        { "session 147", { AuthOnly }, { QStringLiteral("147||") }, 147, { "check", "session" },
          { error + QStringLiteral("Ошибка в процессе запуска сессии удаленного доступа. Возможно, пароль "
                                   "пользователя устарел.(Проверьте настройку Network Level Authentication).") } },
        { "other session code shows the output", { AuthOnly }, { QStringLiteral("5|boom happened|") }, 5,
          { "check", "session" }, { error + QStringLiteral("boom happened\n\n") } },
    };
}

TEST_F(FreeRdpExecutorTest, ExitCodesAndMarkers)
{
    for (const CodeCase& c : codeCases()) {
        SCOPED_TRACE(c.name);
        for (const QString& name : QDir(dir.path()).entryList(QDir::Files))
            QFile::remove(dir.filePath(name));
        boxes.clear();
        plan(QStringLiteral("check"), c.checkPlan);
        plan(QStringLiteral("session"), c.sessionPlan);

        EXPECT_EQ(run(), c.status);
        EXPECT_EQ(lines(QStringLiteral("runs")), c.runs);
        EXPECT_EQ(boxes, c.boxes);

        const QList<QStringList> checks = runs(QStringLiteral("check"));
        ASSERT_FALSE(checks.isEmpty());
        EXPECT_EQ(checks.first(),
                  (QStringList{ "/v:10.0.0.5:3389", "/u:alice", "/d:EXAMPLE", "+auth-only", "/cert-ignore", "/f",
                                "/cert-tofu", "/from-stdin:force" }));
        if (checks.size() > 1) {
            EXPECT_EQ(checks.at(1),
                      (QStringList{ "/v:10.0.0.5:3389", "/u:alice", "/d:EXAMPLE", "+auth-only", "/cert-ignore",
                                    "-sec-nla", "/f", "/cert-tofu", "/from-stdin:force" }));
        }
        QStringList expectedSecrets;
        for (int i = 0; i < checks.size(); ++i)
            expectedSecrets << Password;
        EXPECT_EQ(lines(QStringLiteral("check.secrets")), expectedSecrets);
        const QList<QStringList> sessions = runs(QStringLiteral("session"));
        if (c.runs.contains(QStringLiteral("session"))) {
            ASSERT_EQ(sessions.size(), 1);
            QStringList expected{ "/v:10.0.0.5:3389", "/u:alice", "/d:EXAMPLE" };
            if (c.sessionWithoutNla)
                expected << QStringLiteral("-sec-nla");
            expected << QStringLiteral("/smartcard") << QStringLiteral("/f") << QStringLiteral("/cert-tofu")
                     << QStringLiteral("/from-stdin:force");
            EXPECT_EQ(sessions.first(), expected);
            EXPECT_EQ(lines(QStringLiteral("session.secrets")), QStringList{ Password });
        }
    }
    EXPECT_EQ(pinAsked, QStringLiteral("Введите PIN|PIN: "));
}

// A refused logon lets the user change the profile's password; the session
// then runs without NLA with the new one, which the token keeps.
TEST_F(FreeRdpExecutorTest, LogonFailureChangesTheProfilePassword)
{
    plan(QStringLiteral("check"), { QStringLiteral("134|ERRCONNECT_LOGON_FAILURE|") });
    plan(QStringLiteral("session"), { QStringLiteral("12||") });

    EXPECT_EQ(run(), 12);
    EXPECT_EQ(lines(QStringLiteral("session.secrets")), QStringList{ newPassword });
    EXPECT_TRUE(runs(QStringLiteral("session")).first().contains(QStringLiteral("-sec-nla")));
    EXPECT_EQ(boxes, QStringList{ Completed });
    C_Initialize(nullptr);
    Token token(Pin, slot);
    EXPECT_EQ(token.readPassword(token.findProfile(User, Domain)), newPassword);
    C_Finalize(nullptr);
}

// The certificate question is answered once, after the secret.
TEST_F(FreeRdpExecutorTest, AnswersTheCertificateQuestion)
{
    plan(QStringLiteral("check"), { AuthOnly });
    plan(QStringLiteral("session"), { QStringLiteral("12||ask") });

    EXPECT_EQ(run(), 12);
    EXPECT_EQ(lines(QStringLiteral("session.answers")), QStringList{ QStringLiteral("Y") });
    EXPECT_EQ(lines(QStringLiteral("session.secrets")), QStringList{ Password });
}

TEST_F(FreeRdpExecutorTest, CancelledPinRunsNothing)
{
    pinAnswer.reset();
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(lines(QStringLiteral("runs")).isEmpty());
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(FreeRdpExecutorTest, ClientMissingFromTheSearchPath)
{
    qputenv("PATH", dir.filePath(QStringLiteral("nothing-here")).toUtf8());
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(boxes, QStringList{ QStringLiteral("Ошибка / ") + ErrorTitle
                                  + QStringLiteral(" / Ошибка в процессе проверки сессии удаленного доступа") });
}

// The certificate logon: a certificate whose common name is the user exactly
// gives a session with the PIN as the smart-card password and no check; a
// name differing in letter case is refused.
TEST_F(FreeRdpExecutorTest, SmartcardModeNeedsTheUsersCertificate)
{
    C_Initialize(nullptr);
    {
        Token token(Pin, slot);
        const Token::KeyPair keys = token.generateKeyPair(QStringLiteral("42"), QStringLiteral("k"), inDays(30));
        ASSERT_TRUE(token.generateCertificate(keys, QString(), User, QStringLiteral("IT"), QString(),
                                              QStringLiteral("RU"), QStringLiteral("Moscow"), QStringLiteral("42"),
                                              QStringLiteral("Org"), QStringLiteral("k"), inDays(30), User,
                                              QStringLiteral("CA")));
    }
    C_Finalize(nullptr);
    plan(QStringLiteral("session"), { QStringLiteral("12||") });

    EXPECT_EQ(run(true, QStringLiteral("Alice")), 1);
    EXPECT_EQ(boxes, QStringList{ QStringLiteral("Ошибка / ") + ErrorTitle
                                  + QStringLiteral(" / Сертификат на электронном ключе не соответствует пользователю "
                                                   "для которого создан сертификат") });
    EXPECT_TRUE(lines(QStringLiteral("runs")).isEmpty());

    boxes.clear();
    EXPECT_EQ(run(true), 12);
    EXPECT_EQ(lines(QStringLiteral("runs")), QStringList{ QStringLiteral("session") });
    EXPECT_EQ(runs(QStringLiteral("session")).first(),
              (QStringList{ "/v:10.0.0.5:3389", "/u:alice", "/d:EXAMPLE", "-sec-nla", "/smartcard",
                            "+password-is-pin", "/f", "/cert-tofu", "/from-stdin:force" }));
    EXPECT_EQ(lines(QStringLiteral("session.secrets")), QStringList{ Pin });
}

// Watches this process's xfreerdp children from another thread: records
// every command line seen while a client runs (the client blanks its own
// arguments once started, so this sees what any local user would), and ends
// clients as the case asks. A check (+auth-only) always ends by itself.
class ClientWatcher
{
public:
    enum class Ending {
        // The server refuses: every client ends by itself; one still up
        // after kRefused was let in by mistake and is ended.
        Refused,
        // The server opens a session that never ends by itself: the session
        // client is ended once its window is on the display.
        OpenedSession,
        // Sessions that end by themselves: no client is ended.
        Never,
    };
    static constexpr std::chrono::milliseconds kRefused{ 30000 };
    // Only a real fault makes an opened session's window take this long.
    static constexpr std::chrono::milliseconds kSessionWindow{ 120000 };

    explicit ClientWatcher(Ending ending) : m_ending(ending), m_thread([this] { watch(); }) {}
    ~ClientWatcher()
    {
        m_stop = true;
        m_thread.join();
    }
    QStringList commandLines()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_commandLines;
    }
    // Whether a session client's window was seen before the client was ended.
    bool sessionWindowSeen() const { return m_sessionWindowSeen; }

private:
    struct Client {
        bool check = false;
        std::chrono::steady_clock::time_point since;
    };

    void watch()
    {
        const QString parent = QString::number(::getpid());
        QMap<int, Client> clients;
        while (!m_stop) {
            for (const QString& entry : processIds()) {
                const QStringList fields = QString::fromUtf8(processFile(entry, "stat")).split(QLatin1Char(' '));
                if (fields.size() < 4 || fields.at(1) != QLatin1String("(xfreerdp)") || fields.at(3) != parent)
                    continue;
                const QByteArray cmdline = processFile(entry, "cmdline");
                if (cmdline.isEmpty())
                    continue;
                const QString line = QString::fromUtf8(cmdline).replace(QLatin1Char('\0'), QLatin1Char(' '));
                {
                    const std::lock_guard<std::mutex> lock(m_mutex);
                    if (!m_commandLines.contains(line))
                        m_commandLines << line;
                }
                const int pid = entry.toInt();
                if (!clients.contains(pid))
                    clients.insert(pid, Client{ line.contains(QStringLiteral("+auth-only")), std::chrono::steady_clock::now() });
                if (shouldEnd(clients.value(pid)))
                    ::kill(pid, SIGTERM);
            }
            std::this_thread::sleep_for(kTick);
        }
    }

    bool shouldEnd(const Client& client)
    {
        const auto up = std::chrono::steady_clock::now() - client.since;
        switch (m_ending) {
        case Ending::Refused:
            return up >= kRefused;
        case Ending::OpenedSession:
            if (client.check)
                return false;
            if (visibleWindowOfClass("xfreerdp")) {
                m_sessionWindowSeen = true;
                return true;
            }
            return up >= kSessionWindow;
        case Ending::Never:
            break;
        }
        return false;
    }

    // How often /proc is looked at: a poll, not a wait for anything.
    static constexpr std::chrono::milliseconds kTick{ 50 };
    const Ending m_ending;
    std::atomic<bool> m_stop{ false };
    std::atomic<bool> m_sessionWindowSeen{ false };
    std::mutex m_mutex;
    QStringList m_commandLines;
    std::thread m_thread;
};

// The real client against a server with network level authentication (run
// by real_rdp.sh in a namespace of its own): a wrong profile password is
// refused by the server and reported from the client's exit; the right one
// passes the check and opens a session. No secret is ever in a client's
// arguments while it runs.
TEST_F(FreeRdpExecutorTest, RealClientAgainstNlaServer)
{
    const QString server = qEnvironmentVariable("DV_RDP_SERVER");
    if (server.isEmpty())
        GTEST_SKIP() << "needs the RDP server of real_rdp.sh";
    const QString port = qEnvironmentVariable("DV_RDP_PORT");
    const QString right = qEnvironmentVariable("DV_RDP_PASSWORD");
    qputenv("PATH", savedPath);
    const QString errorTitle = QStringLiteral("Ошибка сессии удаленного доступа(%1).\n\n").arg(server);

    QStringList seen;
    {
        ClientWatcher watcher(ClientWatcher::Ending::Refused);
        EXPECT_EQ(run(false, User, server, port), 147);
        seen = watcher.commandLines();
    }
    EXPECT_EQ(boxes, QStringList{ QStringLiteral("Ошибка / ") + errorTitle
                                  + QStringLiteral(" / Ошибка в процессе запуска сессии удаленного доступа. Возможно, "
                                                   "пароль пользователя устарел.(Проверьте настройку Network Level "
                                                   "Authentication).") });

    C_Initialize(nullptr);
    {
        Token token(Pin, slot);
        ASSERT_TRUE(token.setProfilePassword(token.findProfile(User, Domain), right));
    }
    C_Finalize(nullptr);
    boxes.clear();
    {
        ClientWatcher watcher(ClientWatcher::Ending::OpenedSession);
        // The session is killed from outside once it is open: the client's
        // end is not a normal one, and the user is told so.
        EXPECT_EQ(run(false, User, server, port), 32);
        EXPECT_TRUE(watcher.sessionWindowSeen()) << "the session never showed its window";
        seen += watcher.commandLines();
    }
    EXPECT_EQ(boxes, QStringList{ QStringLiteral("Ошибка / ") + errorTitle
                                  + QStringLiteral(" / Ошибка в процессе завершения сессии удаленного доступа") });

    ASSERT_FALSE(seen.isEmpty());
    for (const QString& line : seen) {
        EXPECT_FALSE(line.contains(right)) << line.toStdString();
        EXPECT_FALSE(line.contains(Password)) << line.toStdString();
        EXPECT_FALSE(line.contains(Pin)) << line.toStdString();
        EXPECT_FALSE(line.contains(QStringLiteral("/p:"))) << line.toStdString();
    }
}

// A whole session of a local user against xrdp (real_rdp.sh): xrdp has no
// network level authentication, so the check passes and the password is
// checked at logon; the desktop ends by itself and the client's end of a
// finished session is reported as a completed session. No secret is in any
// client's arguments while it runs.
TEST_F(FreeRdpExecutorTest, RealClientFullSessionAgainstXrdp)
{
    const QString server = qEnvironmentVariable("DV_RDP_SERVER");
    const QString port = qEnvironmentVariable("DV_XRDP_PORT");
    if (server.isEmpty() || port.isEmpty())
        GTEST_SKIP() << "needs the xrdp server of real_rdp.sh";
    const QString right = qEnvironmentVariable("DV_RDP_PASSWORD");
    qputenv("PATH", savedPath);
    C_Initialize(nullptr);
    {
        Token token(Pin, slot);
        ASSERT_TRUE(token.setProfilePassword(token.findProfile(User, Domain), right));
    }
    C_Finalize(nullptr);

    const QString mark = qEnvironmentVariable("DV_XRDP_DESKTOP_MARK");
    ASSERT_FALSE(QFile::exists(mark));
    QStringList seen;
    {
        ClientWatcher watcher(ClientWatcher::Ending::Never);
        EXPECT_EQ(run(false, User, server, port), 12);
        seen = watcher.commandLines();
    }
    EXPECT_EQ(boxes, QStringList{ Completed });
    // The desktop really started for the user: xrdp accepted the password
    // read from the token.
    QFile started(mark);
    ASSERT_TRUE(started.open(QIODevice::ReadOnly));
    EXPECT_EQ(started.readAll(), QByteArray("alice\n"));
    // The session client was seen (a check may end between two looks).
    ASSERT_FALSE(seen.isEmpty());
    for (const QString& line : seen) {
        EXPECT_FALSE(line.contains(right)) << line.toStdString();
        EXPECT_FALSE(line.contains(Password)) << line.toStdString();
        EXPECT_FALSE(line.contains(Pin)) << line.toStdString();
        EXPECT_FALSE(line.contains(QStringLiteral("/p:"))) << line.toStdString();
    }
}

}  // namespace
