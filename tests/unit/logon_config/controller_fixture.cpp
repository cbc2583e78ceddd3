/*
 * Sets up the emulated tokens and session state for controller tests, and gives them helpers that
 * work on real accounts, home directories and /etc/pam.d. The fixture fills a token store,
 * initialises the library on it and publishes the tokens it lists through GlobalVals. The free
 * functions create users, run commands as them, install PAM services and try logons with
 * pamtester. They write to /root and /etc/pam.d, so they need root and a system that may be
 * changed.
 */
#include "controller_fixture.h"

#include "global_vals.h"
#include "net_fakes.h"
#include "pamcfg.h"
#include "token.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <chrono>
#include <future>
#include <iostream>

#include <fcntl.h>
#include <unistd.h>

void ControllerTest::SetUp()
{
    m_store = std::make_unique<EmulatedTokenStore>();
    ASSERT_TRUE(m_store->isReady());
    m_slot = m_store->addToken(m_model, kTokenPin);
    for (const QString& pin : m_morePins)
        m_moreSlots.append(m_store->addToken(m_model, pin));
    // The tokens are added before the library is initialised, and the listing below must then find
    // each of them.
    ASSERT_TRUE(m_store->initialise());
    GlobalVals* vals = GlobalVals::instance();
    const TokenMap tokens = Token::listTokens();
    // Guards firstKey() below, which needs a map that is not empty.
    ASSERT_EQ(tokens.size(), 1 + m_morePins.size());
    vals->setTokens(tokens);
    vals->setCurrentTokenIndex(tokens.firstKey());
    vals->setProfiles({});
    vals->setCurrentProfileIndex(-1);
    vals->setIsNetwork(false);
    vals->setIsAD(false);
}

void ControllerTest::TearDown()
{
    // GlobalVals outlives the test, so its selection and tokens are cleared before the store they
    // came from is destroyed.
    GlobalVals::instance()->setCurrentTokenIndex(-1);
    GlobalVals::instance()->setTokens({});
    m_store.reset();
}

void addUser(const QString& name, const QString& password)
{
    // The two-argument arg() fills both places in one pass, so a "%2" inside the name is not
    // expanded again. The values land inside single quotes, so pass names and passwords without
    // any.
    shell(QStringLiteral("useradd -m %1 && echo '%1:%2' | chpasswd").arg(name, password));
}

bool asUser(const QString& user, const QString& line)
{
    QProcess shell;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // setpriv changes the ids but leaves the environment alone, so without this "~" in the line
    // would still expand to the caller's home. The group option also needs a group named like the
    // user.
    environment.insert(QStringLiteral("HOME"), QStringLiteral("/home/") + user);
    shell.setProcessEnvironment(environment);
    shell.start(QStringLiteral("setpriv"), {QStringLiteral("--reuid=") + user, QStringLiteral("--regid=") + user,
                                            QStringLiteral("--clear-groups"), QStringLiteral("sh"), QStringLiteral("-c"),
                                            line});
    // waitForFinished() is also false when the program could not start or ran past 60 seconds, so
    // these cases count as failures too.
    const bool done = shell.waitForFinished(60000) && shell.exitStatus() == QProcess::NormalExit && shell.exitCode() == 0;
    if (!done)
        ADD_FAILURE() << line.toStdString() << ": " << shell.readAllStandardError().toStdString();
    return done;
}

void plantFifoAndLink(const QString& fifoUser, const QString& linkUser, const QByteArray& rootOnlyPem)
{
    const QString secret = QStringLiteral("/root/%1-secret.pem").arg(linkUser);
    QFile file(secret);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(rootOnlyPem), rootOnlyPem.size());
    file.close();
    // Only root may read the target, so the link's owner can point at it but not open it. Making
    // the link needs no access to the target.
    ASSERT_TRUE(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
    ASSERT_TRUE(asUser(fifoUser, QStringLiteral("mkdir -p ~/.eid && mkfifo ~/.eid/authorized_certificates")));
    ASSERT_TRUE(asUser(linkUser, QStringLiteral("mkdir -p ~/.eid && ln -s %1 ~/.eid/authorized_certificates").arg(secret)));
}

bool endsWithoutWaitingOn(const QString& fifo, const std::function<void()>& call)
{
    std::promise<void> ended;
    // The guard runs on its own thread because the call may block this one. It returns false if
    // the call ends within 60 seconds and true if it had to step in.
    std::future<bool> guard = std::async(std::launch::async, [&fifo, done = ended.get_future()] {
        if (done.wait_for(std::chrono::seconds(60)) == std::future_status::ready)
            return false;
        // Held: every open for reading waits for a writer; keep giving it
        // one until the call is through.
        do {
            // With O_NONBLOCK, opening a FIFO for writing fails at once when no reader is there,
            // so the guard never gets stuck itself. When a reader is waiting, the open releases it
            // and the close gives it end of file.
            const int writer = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (writer >= 0)
                ::close(writer);
        } while (done.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready);
        return true;
    });
    call();
    // Ends the guard's wait; get() would block for good without it. The guard's answer is negated,
    // because true from it means the call was held.
    ended.set_value();
    return !guard.get();
}

QStringList groupsOf(const QString& user)
{
    // id separates the names with spaces and ends the line with a newline, which would otherwise
    // stay attached to the last group and break comparisons by name.
    return QString::fromUtf8(shell(QStringLiteral("id -nG ") + user)).split(QLatin1Char(' '), Qt::SkipEmptyParts)
        .replaceInStrings(QStringLiteral("\n"), QString());
}

bool pamLogon(const QString& service, const QString& user, const QString& answer)
{
    QProcess pamtester;
    pamtester.setProcessChannelMode(QProcess::MergedChannels);
    pamtester.start(QStringLiteral("pamtester"), { service, user, QStringLiteral("authenticate") });
    pamtester.write(answer.toUtf8() + '\n');
    // Closing the channel gives end of input after the one line, so a further prompt does not
    // leave pamtester waiting for more.
    pamtester.closeWriteChannel();
    // EXPECT lets the function go on after a timeout, so pamtester's output is still printed.
    EXPECT_TRUE(pamtester.waitForFinished(60000));
    const bool success = pamtester.exitStatus() == QProcess::NormalExit && pamtester.exitCode() == 0;
    std::cout << "pamtester " << service.toStdString() << " " << user.toStdString() << ": "
              << pamtester.readAll().toStdString() << std::endl;
    return success;
}

QMap<QString, QByteArray> pamDirectory()
{
    QMap<QString, QByteArray> files;
    // Hidden adds dot files, and System adds entries such as broken links, which QDir leaves out
    // by default.
    const auto infos = QDir(QStringLiteral("/etc/pam.d")).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& info : infos) {
        // Tested before opening, since reading would follow the link. A link replaced by a plain
        // copy of its target thus shows up as a change.
        if (info.isSymLink()) {
            files.insert(info.fileName(), "-> " + QFile::encodeName(info.symLinkTarget()));
            continue;
        }
        QFile file(info.filePath());
        // The marker keeps a file that cannot be opened apart from an empty one.
        files.insert(info.fileName(), file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>"));
    }
    return files;
}

void expectSameFiles(const QMap<QString, QByteArray>& actual, const QMap<QString, QByteArray>& expected)
{
    EXPECT_EQ(actual.keys().join(QLatin1Char(' ')).toStdString(), expected.keys().join(QLatin1Char(' ')).toStdString());
    // Walks the expected names only; an additional file in actual is caught by the comparison of
    // the joined names above.
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        EXPECT_EQ(actual.value(it.key()).toStdString(), it.value().toStdString()) << it.key().toStdString();
}

void installServiceFile(const QString& name, const QString& moduleName, const QString& modulePath)
{
    QFile source(QStringLiteral(DV_SERVICE_FILES_DIR "/") + name);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    QByteArray text = source.readAll();
    // PAM accepts an absolute path in place of a module name, so the service loads the built
    // module without it being installed in the system's module directory.
    text.replace(moduleName.toUtf8(), modulePath.toUtf8());
    QFile target(QStringLiteral("/etc/pam.d/") + name);
    ASSERT_TRUE(target.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(target.write(text), text.size());
}

void installLogonService(const QString& name)
{
    // The Debian family keeps its auth stack in common-auth, the others in
    // system-auth.
    const GlobalVals::OS_Types os = osType();
    const bool debian = os == GlobalVals::Astra || os == GlobalVals::OSnova || os == GlobalVals::Ubuntu;
    const QByteArray include = debian ? QByteArray("@include common-auth\n") : QByteArray("auth include system-auth\n");
    QFile target(QStringLiteral("/etc/pam.d/") + name);
    ASSERT_TRUE(target.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // pam_permit succeeds every time, so the account phase cannot refuse a logon and the result
    // rests on the included auth stack.
    const QByteArray text = include + "account required pam_permit.so\n";
    ASSERT_EQ(target.write(text), text.size());
}

void installAccountPasswordService(const QString& name)
{
    QFile target(QStringLiteral("/etc/pam.d/") + name);
    ASSERT_TRUE(target.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Names pam_unix directly and includes no shared stack, so changes to common-auth or
    // system-auth do not reach this service.
    const QByteArray text = "auth required pam_unix.so\naccount required pam_permit.so\n";
    ASSERT_EQ(target.write(text), text.size());
}

void prepareLogonStack(const QString& logonService)
{
    installServiceFile(QStringLiteral("qz-tf-auth_nopki"), QStringLiteral("pam_qz_nopki.so"),
                       QStringLiteral(DV_PAM_NOPKI_MODULE));
    installServiceFile(QStringLiteral("qz-tf-auth"), QStringLiteral("pam_qz_pki.so"), QStringLiteral(DV_PAM_PKI_MODULE));
    installLogonService(logonService);
    disableTwoFactorAuth();
}
