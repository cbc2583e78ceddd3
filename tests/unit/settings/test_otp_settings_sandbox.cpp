// The OTP settings file as the wizard and the console write it and as the
// OTP logon module reads it back, the greeter's file, the refusals of values
// the module would receive altered, and failed writes.

#include "global_vals.h"
#include "otp_settings.h"
#include "process_watch.h"
#include "settings_fixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QStringListModel>
#include <QTemporaryDir>

#include <string>

namespace {

// Compared as a whole list, so the order of the two paths counts as well.
const QStringList kDefaultPaths{QStringLiteral("/KelvorEngine/Default/AuthenticationService/rest"),
                                QStringLiteral("/api/v4.1")};

// Goes through readOtpConfig, the module's own reader, so the tests judge what a logon sees and
// not just what the controller wrote. The EXPECT records a file that cannot be opened, but the
// caller still gets an object and goes on.
OtpSettings moduleSettings()
{
    OtpSettings settings;
    EXPECT_TRUE(readOtpConfig(settings)) << "the module cannot open " << kOtpSettingsPath;
    return settings;
}

std::string text(const QString& s)
{
    return s.toStdString();
}

class OtpSettingsTest : public SettingsTest
{
protected:
    // Fixes the values the tests do not vary: the switch on, HTTPS, and the two pass flags at true
    // and false. The flags differ on purpose: if they were swapped on the way to the file, the
    // module's reading would show it. Without a paths argument the variant is invalid, which is
    // how a caller says that it has no list.
    bool save(const QString& host, const QString& port, const QString& systemId, const QString& endpoint,
              const QVariant& paths = QVariant())
    {
        return m_controller->saveOtpSettings(true, host, port, QStringLiteral("HTTPS"), systemId, paths, endpoint, true,
                                             false);
    }
};

TEST_F(OtpSettingsTest, WithoutAFileEverythingReadsAsTheDefaults)
{
    // SetUp() removed the file, so these answers cannot come from an earlier test; the false
    // "exists" tells such defaults from stored values.
    EXPECT_EQ(m_controller->getOtpPathsToApiEndpoint(), kDefaultPaths);
    EXPECT_FALSE(m_controller->getOtpPassIfUserNotFound());
    EXPECT_FALSE(m_controller->getOtpPassIfTokensNotFound());
    EXPECT_FALSE(m_controller->getOtpSettings().value(QStringLiteral("exists")).toBool());
    EXPECT_FALSE(QFile::exists(ConfigurationController::otpSettingsPath())) << "reading creates no file";
}

TEST_F(OtpSettingsTest, TheModuleReadsWhatTheWizardSavedAndTheConsoleKeepsTheList)
{
    // The model stays on the stack and is passed as a QObject pointer, so it must live through the
    // save; its stringList() is also the expected value further down.
    QStringListModel endpoints({QStringLiteral("/api/v4.1"), QStringLiteral("/custom/rest")});
    ASSERT_TRUE(save(QStringLiteral("otp.example.com"), QStringLiteral("8443"), QStringLiteral("Drovak-WS"),
                     QStringLiteral("/custom/rest"), QVariant::fromValue<QObject*>(&endpoints)));
    EXPECT_TRUE(m_errors.isEmpty()) << text(m_errors.join('\n'));

    const OtpSettings read = moduleSettings();
    EXPECT_EQ(read.value("isActive"), "true");
    EXPECT_EQ(read.value("host"), "otp.example.com");
    EXPECT_EQ(read.value("port"), "8443");
    EXPECT_EQ(read.value("protocol"), "HTTPS");
    EXPECT_EQ(read.value("systemId"), "Drovak-WS");
    EXPECT_EQ(read.value("currentPathToApiEndpoint"), "/custom/rest");
    EXPECT_EQ(read.value("passIfUserNotFound"), "true");
    EXPECT_EQ(read.value("passIfTokensNotFound"), "false");
    // The module gets the list as one text, its entries joined by a comma and a space, while the
    // controller's getter below gives it back as separate entries.
    EXPECT_EQ(read.value("pathsToApiEndpoint"), "/api/v4.1, /custom/rest");

    // The greeter asks for the domain password as well.
    const QSettings greeter(ConfigurationController::greeterSettingsPath(), QSettings::IniFormat);
    EXPECT_EQ(greeter.value(QStringLiteral("pinOnly")).toString(), QStringLiteral("false"));

    // What the wizard reads back when the settings are changed later.
    EXPECT_EQ(m_controller->getOtpPathsToApiEndpoint(), endpoints.stringList());
    EXPECT_TRUE(m_controller->getOtpPassIfUserNotFound());
    const QVariantMap stored = m_controller->getOtpSettings();
    EXPECT_TRUE(stored.value(QStringLiteral("exists")).toBool());
    EXPECT_EQ(stored.value(QStringLiteral("host")).toString(), QStringLiteral("otp.example.com"));
    EXPECT_EQ(stored.value(QStringLiteral("port")).toString(), QStringLiteral("8443"));
    EXPECT_EQ(stored.value(QStringLiteral("protocol")).toString(), QStringLiteral("HTTPS"));
    EXPECT_EQ(stored.value(QStringLiteral("currentPathToApiEndpoint")).toString(), QStringLiteral("/custom/rest"));

    // The console passes no list: the stored one stays.
    ASSERT_TRUE(save(QStringLiteral("10.1.2.3"), QStringLiteral("8008"), QStringLiteral("Drovak"), QStringLiteral("/api/v4.1")));
    // Read from the file again, because the object filled above is a snapshot from before this
    // save.
    EXPECT_EQ(moduleSettings().value("host"), "10.1.2.3");
    EXPECT_EQ(m_controller->getOtpPathsToApiEndpoint(), endpoints.stringList());

    // A list given as plain texts (a script's array) is stored as well.
    ASSERT_TRUE(save(QStringLiteral("10.1.2.3"), QStringLiteral("8008"), QStringLiteral("Drovak"), QStringLiteral("/x"),
                     QVariant(QStringList{QStringLiteral("/x")})));
    // The new list replaces the stored one and is not merged with it: the two earlier entries are
    // gone.
    EXPECT_EQ(m_controller->getOtpPathsToApiEndpoint(), QStringList{QStringLiteral("/x")});
}

TEST_F(OtpSettingsTest, DisablingKeepsEveryOtherKeyAndCreatesOnlyTheSwitch)
{
    // There is no file yet, so this call has to create it; the key list below shows that no empty
    // host or port comes along with the switch.
    ASSERT_TRUE(m_controller->disableNetworkOtpAuth());
    const QSettings fresh(ConfigurationController::otpSettingsPath(), QSettings::IniFormat);
    EXPECT_EQ(fresh.allKeys(), QStringList{QStringLiteral("isActive")});
    EXPECT_EQ(moduleSettings().value("isActive"), "false");

    // This save turns the switch on again, so the "false" read below can only come from the second
    // disabling.
    ASSERT_TRUE(save(QStringLiteral("otp.example.com"), QStringLiteral("8008"), QStringLiteral("Drovak"),
                     QStringLiteral("/api/v4.1")));
    ASSERT_TRUE(m_controller->disableNetworkOtpAuth());
    const OtpSettings read = moduleSettings();
    EXPECT_EQ(read.value("isActive"), "false");
    EXPECT_EQ(read.value("host"), "otp.example.com");
    EXPECT_EQ(read.value("systemId"), "Drovak");
}

// One set of arguments for save(). Each row of the table spoils a single field and keeps the other
// three acceptable, so a refusal points at that field.
struct Refusal {
    QString host;
    QString port;
    QString systemId;
    QString endpoint;
};

TEST_F(OtpSettingsTest, ValuesTheModuleWouldReadAlteredAreRefusedAndNothingIsWritten)
{
    const QString host = QStringLiteral("otp.example.com");
    const QString port = QStringLiteral("8008");
    const QString id = QStringLiteral("Drovak");
    const QString path = QStringLiteral("/api/v4.1");
    // In Qt's INI format a comma splits a value into a list, a semicolon starts a comment, a
    // backslash begins an escape, a leading @ marks an encoded type, and outer spaces are trimmed.
    // The ports sit just outside the range 1 to 65535 (0 and 65536), or are no number at all.
    const QList<Refusal> refusals{
        {QStringLiteral("otp.example.com "), port, id, path}, {host, QStringLiteral("0"), id, path},
        {host, QStringLiteral("65536"), id, path},            {host, QStringLiteral("80a"), id, path},
        {host, QString(), id, path},                           {host, port, QStringLiteral("Dro,vak"), path},
        {host, port, QStringLiteral("a;b"), path},             {host, port, QStringLiteral("Дровак"), path},
        {host, port, QStringLiteral(" Drovak"), path},         {host, port, id, QStringLiteral("/api?a=b")},
        {host, port, id, QStringLiteral("/a\"b")},             {host, port, id, QStringLiteral("/a\\b")},
        {host, port, id, QStringLiteral("@/api")},             {host, port, id, QStringLiteral("/a\tb")}};
    for (const Refusal& r : refusals) {
        // Emptied for each row, so that the size of 1 below means one error for this refusal and
        // not a running total.
        m_errors.clear();
        EXPECT_FALSE(save(r.host, r.port, r.systemId, r.endpoint))
            << text(r.host + '|' + r.port + '|' + r.systemId + '|' + r.endpoint);
        EXPECT_EQ(m_errors.size(), 1);
        // Neither file may exist, so the refusal has to come before the first write and not
        // between the two. Nothing is cleaned up between rows: one row wrongly accepted would make
        // the later ones fail here too.
        EXPECT_FALSE(QFile::exists(ConfigurationController::otpSettingsPath()));
        EXPECT_FALSE(QFile::exists(ConfigurationController::greeterSettingsPath()));
    }
}

TEST_F(OtpSettingsTest, AFailedWriteIsReportedNotPassedOffAsDone)
{
    // A folder where the file should be: Qt cannot write the settings there.
    ASSERT_TRUE(QDir().mkpath(ConfigurationController::otpSettingsPath()));
    EXPECT_FALSE(save(QStringLiteral("otp.example.com"), QStringLiteral("8008"), QStringLiteral("Drovak"),
                      QStringLiteral("/api/v4.1")));
    // An ASSERT, because first() on the next line needs an entry.
    ASSERT_EQ(m_errors.size(), 1);
    EXPECT_TRUE(m_errors.first().contains(ConfigurationController::otpSettingsPath())) << text(m_errors.first());
    // The folder is still in the way, so disabling must fail as well; the errors are not cleared,
    // hence 2 in the next check.
    EXPECT_FALSE(m_controller->disableNetworkOtpAuth());
    EXPECT_EQ(m_errors.size(), 2);
    // Has to go before the second half: otherwise the save would fail on the OTP file again, and
    // the greeter's would not be what is tested.
    QDir(ConfigurationController::otpSettingsPath()).removeRecursively();

    // The greeter's file as well.
    m_errors.clear();
    ASSERT_TRUE(QDir().mkpath(ConfigurationController::greeterSettingsPath()));
    EXPECT_FALSE(save(QStringLiteral("otp.example.com"), QStringLiteral("8008"), QStringLiteral("Drovak"),
                      QStringLiteral("/api/v4.1")));
    ASSERT_EQ(m_errors.size(), 1);
    EXPECT_TRUE(m_errors.first().contains(ConfigurationController::greeterSettingsPath())) << text(m_errors.first());
}

TEST_F(OtpSettingsTest, AValueThatIsNeitherAListModelNorTextsIsRefused)
{
    // A number is a valid variant, unlike the invalid one that stands for no list, so it must not
    // be taken as a wish to keep the stored paths.
    EXPECT_FALSE(save(QStringLiteral("otp.example.com"), QStringLiteral("8008"), QStringLiteral("Drovak"),
                      QStringLiteral("/api/v4.1"), QVariant(42)));
    EXPECT_EQ(m_errors.size(), 1);
    EXPECT_FALSE(QFile::exists(ConfigurationController::otpSettingsPath()));
}

TEST_F(OtpSettingsTest, TheDomainsDnsServerComesFromDigsAnswer)
{
    // A stand-in dig in front of the search path answers for the domain.
    QTemporaryDir bin;
    writeFile(bin.filePath(QStringLiteral("dig")),
              "#!/bin/sh\necho \";; Got answer for $1\"\necho \";; SERVER: 10.20.30.40#53(10.20.30.40) (UDP)\"\n");
    ASSERT_EQ(shell(QStringLiteral("chmod +x ") + bin.filePath(QStringLiteral("dig"))), 0);
    const QByteArray path = qgetenv("PATH");
    // Put in front and not in place of the old value, so that sh and the other tools are still
    // found. Child processes inherit the change.
    qputenv("PATH", QFile::encodeName(bin.path()) + ':' + path);
    EXPECT_EQ(m_controller->getIpDomainServer(), QStringLiteral("10.20.30.40"));
    writeFile(bin.filePath(QStringLiteral("dig")), "#!/bin/sh\necho ';; connection timed out'\n");
    // Output without a SERVER line gives an empty text, and the check at the end shows that this
    // counts as no answer and not as an error.
    EXPECT_EQ(m_controller->getIpDomainServer(), QString());
    qputenv("PATH", path);
    EXPECT_TRUE(m_errors.isEmpty());
}

// dig has a limit of its own, far below the session's: an answer that comes
// after the session's time-out is still taken, and a server that never
// answers costs the waiting administrator 30 s, not the session's minutes.
TEST_F(OtpSettingsTest, DigHasItsOwnThirtySecondLimit)
{
    QTemporaryDir bin;
    const QString dig = bin.filePath(QStringLiteral("dig"));
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(bin.path()) + ':' + path);
    // The ASSERTs below leave the test early, so a destructor puts back the search path and the
    // time-out. Both hold for the whole process and would otherwise reach the tests that run
    // later.
    struct Restore {
        QByteArray path;
        ~Restore()
        {
            qputenv("PATH", path);
            GlobalVals::instance()->setProcessTimeoutMsecs(GlobalVals::kDefaultProcessTimeoutMsecs);
        }
    } restore{ path };

    // A slow server: the answer comes after the session's time-out.
    GlobalVals::instance()->setProcessTimeoutMsecs(300);
    // The answer takes 2 s, well past the session's 300 ms but far within dig's own 30 s; a lookup
    // bound by the session's limit would return an empty text.
    writeFile(dig, "#!/bin/sh\nsleep 2\necho \";; SERVER: 10.20.30.40#53(10.20.30.40) (UDP)\"\n");
    ASSERT_EQ(shell(QStringLiteral("chmod +x ") + dig), 0);
    ASSERT_EQ(m_controller->getIpDomainServer(), QStringLiteral("10.20.30.40"));

    // A server that never answers, with a session time-out of ten minutes.
    // The stand-in notes its own id and that of xargs, which started it.
    GlobalVals::instance()->setProcessTimeoutMsecs(600000);
    const QString ids = bin.filePath(QStringLiteral("ids"));
    // exec turns the shell into sleep under the same process id, so the id written first is that
    // of the very process that could be left behind.
    writeFile(dig, QStringLiteral("#!/bin/sh\necho \"$$ $PPID\" >'%1'\nexec sleep 100000\n").arg(ids).toUtf8());
    QElapsedTimer waited;
    waited.start();
    EXPECT_EQ(m_controller->getIpDomainServer(), QString());
    // The lower bound leaves a second of slack below 30 s. The upper one allows for a slow
    // machine, yet stays far below the session's 600 s, so the two limits cannot be confused.
    EXPECT_GE(waited.elapsed(), 29000);
    EXPECT_LT(waited.elapsed(), 150000) << "the session's time-out was waited for";

    // The lookup given up leaves nothing of its pipeline running.
    QFile written(ids);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << "the stand-in never ran";
    QList<qint64> pids;
    for (const QByteArray& field : written.readAll().simplified().split(' '))
        pids << field.toLongLong();
    ASSERT_EQ(pids.size(), 2);
    // An EXPECT, so a failure still goes on to the clean-up below and a sleep of 100000 s is not
    // left to run.
    EXPECT_EQ(processesOutlivingTheWait(pids), QList<qint64>())
        << "the stand-in dig (its sleep) or xargs outlived the time-out";
    killLeftovers(pids);
}

} // namespace
