// The profile controller against the token stand-in and real accounts: the
// checks before anything is written, creation with the account's password,
// groups and change period, edits, removal, and the reports of each failure.

#include "commondata.h"
#include "controller_fixture.h"
#include "global_vals.h"
#include "net_fakes.h"
#include "pamcfg.h"
#include "profile_controller.h"
#include "token.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

// Passes both password checks, so tests that use it reach the steps behind them: 15 characters
// with capital and small letters and digits, and it reads differently backwards.
const QString kPassword = QStringLiteral("Profile-Pass-77");
// Compared as a whole with the reported error, so a change of wording or line breaks in the
// controller must be repeated here.
const QString kWeakText = QStringLiteral("Пароль не удовлетворяет минимальным требованиям безопасности.\n\nПароль "
                                         "должен: иметь длину не менее 8 символов, содержать цифры, а так же "
                                         "строчные и заглавные символы");
const QString kPalindromeText =
    QStringLiteral("Пароль не удовлетворяет минимальным требованиям безопасности.\n\nПароль не должен быть палиндромным!");

// Each test gets its own controller and its own account. Results are read back from the token, the
// account's groups and the password expiry rather than from the controller's return value alone,
// and the log holds what the controller reported on the way.
class ProfileControllerTest : public ControllerTest
{
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        // Static, so the number goes on rising from test to test in one run (prof1, prof2, ...)
        // and no test meets the groups or password age an earlier one left on its account.
        static int serial = 0;
        m_user = QStringLiteral("prof%1").arg(++serial);
        addUser(m_user, QStringLiteral("Initial-Pass-1"));
        // Errors and warnings land in separate lists. Tests compare whole lists, so an extra
        // message fails them just as a missing one does.
        m_log.watch(m_controller);
        m_log.watchWarnings(m_controller);
    }

    QList<ProfileInfo> tokenProfiles()
    {
        // A separate Token object opened with the right PIN, so the answer comes from the token
        // even after the controller was called with a wrong one.
        Token token(kTokenPin, m_slot);
        return token.listProfiles();
    }

    QString storedPassword(const QString& user, const QString& host)
    {
        Token token(kTokenPin, m_slot);
        const CK_OBJECT_HANDLE object = token.findProfile(user, host);
        // Handle 0 means no such profile. The marker text keeps that case apart from a profile
        // whose stored password is empty.
        return object == 0 ? QStringLiteral("<no profile>") : token.readPassword(object);
    }

    // Makes the profile of the user the current one, as the profile list does.
    void selectProfile(const QString& user, const QString& host, int policy)
    {
        // Fills only the list in memory and writes nothing to the token. A test that edits or
        // removes the profile must first create it there under the same user and host.
        ProfileInfo info;
        info.id = 7;
        info.userName = user;
        info.host = host;
        info.policy = policy;
        // Replaces the whole list with this one entry. The current index is the entry's key, 7,
        // and not its position, which would be 0.
        GlobalVals::instance()->setProfiles({ { info.id, info } });
        GlobalVals::instance()->setCurrentProfileIndex(info.id);
    }

    QString localHost() { return m_controller.getLocalHostNameWithoutDomain(); }

    ProfileController m_controller;
    SignalLog m_log;
    QString m_user;
};

// The parts are derived from the full name ws-road.example.com: the host is the text before the
// first dot in capitals, WS-ROAD, and the domain example.com without its last part becomes
// EXAMPLE. A user is local only when the account exists and the host is this machine, so each half
// is broken once.
TEST_F(ProfileControllerTest, HostAndDomainParts)
{
    EXPECT_EQ(m_controller.getLocalHostName(), QStringLiteral("ws-road.example.com"));
    EXPECT_EQ(m_controller.getDomainName(), QStringLiteral("example.com"));
    EXPECT_EQ(localHost(), QStringLiteral("WS-ROAD"));
    EXPECT_EQ(m_controller.getDomainNameWithoutLastPart(), QStringLiteral("EXAMPLE"));
    EXPECT_TRUE(m_controller.isLocalUser(m_user, QStringLiteral("WS-ROAD")));
    EXPECT_FALSE(m_controller.isLocalUser(m_user, QStringLiteral("EXAMPLE")));
    EXPECT_FALSE(m_controller.isLocalUser(QStringLiteral("nosuchuser"), QStringLiteral("WS-ROAD")));
}

// One row of the table. Exactly one of error and warning is filled in each row; the empty one
// means that list must stay empty.
struct RefusedCreation {
    const char* name;
    // The text "<user>" stands for the fixture's account, whose name is not known yet when the
    // table's rows are built.
    QString user;
    QString password;
    bool noToken;
    QString error;
    QString warning;
};

class RefusedCreationTable : public ProfileControllerTest, public ::testing::WithParamInterface<RefusedCreation>
{
};

TEST_P(RefusedCreationTable, NothingIsWrittenAndTheReasonIsReported)
{
    // Index -1 means that no token is chosen. The slot kept by the fixture is not changed, so the
    // token can still be read below.
    if (GetParam().noToken)
        GlobalVals::instance()->setCurrentTokenIndex(-1);
    const QString user = GetParam().user == QLatin1String("<user>") ? m_user : GetParam().user;
    EXPECT_FALSE(m_controller.createLocalProfile(kTokenPin, user, GetParam().password, QString(), true, false));
    EXPECT_EQ(m_log.errors, GetParam().error.isEmpty() ? QStringList() : QStringList{ GetParam().error });
    EXPECT_EQ(m_log.warnings, GetParam().warning.isEmpty() ? QStringList() : QStringList{ GetParam().warning });
    EXPECT_TRUE(tokenProfiles().isEmpty());
    // Looks at the fixture's account even in rows that pass another name, so a refusal must not
    // change its groups either.
    EXPECT_FALSE(groupsOf(m_user).contains(QStringLiteral("qz_local_pin")));
}

// Each password row breaks a single rule. "short1A" has digits and both letter cases but only 7
// characters; "Ab1cc1bA" has the required 8 and all the kinds, but reads the same backwards. The
// user rows carry a good password, so only the name can be the reason: "-froot" would look like an
// option to a command line tool, and the other holds a line break.
INSTANTIATE_TEST_SUITE_P(
    Checks, RefusedCreationTable,
    ::testing::Values(
        RefusedCreation{ "weak", QStringLiteral("<user>"), QStringLiteral("short1A"), false, kWeakText, QString() },
        RefusedCreation{ "palindrome", QStringLiteral("<user>"), QStringLiteral("Ab1cc1bA"), false, kPalindromeText,
                         QString() },
        RefusedCreation{ "empty_user", QString(), kPassword, false, QString(),
                         QStringLiteral("Имя пользователя не может быть пустым") },
        RefusedCreation{ "option_user", QStringLiteral("-froot"), kPassword, false, QString(),
                         QStringLiteral("Некорректное имя пользователя") },
        RefusedCreation{ "control_character_user", QStringLiteral("bob\nroot"), kPassword, false, QString(),
                         QStringLiteral("Некорректное имя пользователя") },
        RefusedCreation{ "no_token", QStringLiteral("<user>"), kPassword, true, QString(),
                         QStringLiteral("Не выбран электронный ключ Orvane") }),
    [](const ::testing::TestParamInfo<RefusedCreation>& info) { return std::string(info.param.name); });

// The flags true, false give a password typed by the user and both policy groups. The period "45"
// arrives as the account's maximum password age in days.
TEST_F(ProfileControllerTest, CreationWritesTheTokenAndTheAccount)
{
    ASSERT_TRUE(m_controller.createLocalProfile(kTokenPin, m_user, kPassword, QStringLiteral("45"), true, false));
    EXPECT_TRUE(m_log.quiet()) << m_log.errors.join('\n').toStdString();
    EXPECT_EQ(storedPassword(m_user, localHost()), kPassword);
    const QStringList groups = groupsOf(m_user);
    EXPECT_TRUE(groups.contains(QStringLiteral("qz_local_pin")));
    EXPECT_TRUE(groups.contains(QStringLiteral("qz_local_pass")));
    EXPECT_EQ(passwordExpiry(m_user), 45);

    // The same profile once more.
    EXPECT_FALSE(m_controller.createLocalProfile(kTokenPin, m_user, kPassword, QString(), true, false));
    EXPECT_EQ(m_log.warnings, QStringList{ QStringLiteral("Указанный профиль уже существует") });
    // A profile is identified by user and host together, so the same user is still free under
    // another host.
    EXPECT_FALSE(m_controller.canCreateProfile(m_user, localHost()));
    EXPECT_TRUE(m_controller.canCreateProfile(m_user, QStringLiteral("OTHER")));
}

// The last flag marks the password as generated, which leaves the account in the PIN group alone.
TEST_F(ProfileControllerTest, GeneratedPasswordMeansPinOnlyAndNoPeriodMeansNoMaximumAge)
{
    // A maximum age of 30 is set first, so the -1 read below shows that creation with an empty
    // period removed the limit, not that the account never had one.
    shell(QStringLiteral("chage -M 30 ") + m_user);
    ASSERT_TRUE(m_controller.createLocalProfile(kTokenPin, m_user, kPassword, QString(), false, true));
    const QStringList groups = groupsOf(m_user);
    EXPECT_TRUE(groups.contains(QStringLiteral("qz_local_pin")));
    EXPECT_FALSE(groups.contains(QStringLiteral("qz_local_pass")));
    EXPECT_EQ(passwordExpiry(m_user), -1);
    const QList<ProfileInfo> profiles = tokenProfiles();
    ASSERT_EQ(profiles.size(), 1);
    EXPECT_TRUE(profiles.first().autoPass);
}

// The token is opened before the account is changed, so a wrong PIN leaves no groups to undo. The
// message is the token's own, hence only its presence is checked.
TEST_F(ProfileControllerTest, WrongPinReportsTheTokensErrorAndTouchesNoAccount)
{
    EXPECT_FALSE(m_controller.createLocalProfile(QStringLiteral("11111111"), m_user, kPassword, QString(), true, false));
    ASSERT_EQ(m_log.errors.size(), 1);
    EXPECT_FALSE(m_log.errors.first().isEmpty());
    EXPECT_TRUE(tokenProfiles().isEmpty());
    // The single group left is the one the account was created with.
    EXPECT_TRUE(groupsOf(m_user).size() == 1);
}

// A passwd stand-in, first on the search path while it exists: it prompts
// before every line it reads, records its arguments and every answer, and
// ends with the given status.
class PasswdStandIn
{
public:
    explicit PasswdStandIn(int exitCode)
    {
        QFile::remove(argsPath());
        QFile::remove(answersPath());
        // IFS= and -r keep blanks and backslashes in an answer as they were sent, and the loop
        // ends when the input is closed. The two paths are filled in by one arg call, so text in
        // the first is not searched for markers again; the "%s" of printf is untouched because
        // only a percent sign with a digit is a marker.
        writeFileBytes(path(), QStringLiteral("#!/bin/bash\nprintf '%s\\n' \"$@\" >> %1\n"
                                              "while printf 'Answer: '; IFS= read -r line; do\n"
                                              "    printf '%s\\n' \"$line\" >> %2\ndone\nexit %3\n")
                                   .arg(argsPath(), answersPath())
                                   .arg(exitCode)
                                   .toUtf8());
        // Adds the owner's execute permission to those the file already has; without it the script
        // could not be started as a command.
        QFile::setPermissions(path(), QFile::permissions(path()) | QFile::ExeOwner);
    }
    // Once the file is gone, the search path leads to the real passwd again.
    ~PasswdStandIn() { QFile::remove(path()); }
    // A copy's destructor would remove the script while the other object still relies on it.
    PasswdStandIn(const PasswdStandIn&) = delete;
    PasswdStandIn& operator=(const PasswdStandIn&) = delete;

    static QString path() { return FakeTools::binDir() + QStringLiteral("/passwd"); }
    static QString argsPath() { return FakeTools::dir() + QStringLiteral("/passwd.args"); }
    static QString answersPath() { return FakeTools::dir() + QStringLiteral("/passwd.answers"); }
    // Builds the same shape as the recordings: one text to a line, with a line break after the
    // last one too.
    static QByteArray lines(const QStringList& texts) { return (texts.join(QLatin1Char('\n')) + '\n').toUtf8(); }
};

// The failing passwd comes after the token has been written, so the call returns false while the
// profile exists. The groups must still end as the policy asks, or the account would be left
// without its login policy.
TEST_F(ProfileControllerTest, FailedSystemPasswordIsReportedAfterTheGroupsAreBack)
{
    {
        PasswdStandIn passwd(10);
        EXPECT_FALSE(m_controller.createLocalProfile(kTokenPin, m_user, kPassword, QString(), true, false));
    }
    EXPECT_EQ(m_log.errors, QStringList{ QStringLiteral("Не удалось изменить пароль в системе") });
    // The password went only to the program's standard input.
    EXPECT_EQ(readFileBytes(PasswdStandIn::argsPath()), PasswdStandIn::lines({ m_user }));
    // The password is sent twice, as the new one and as its confirmation.
    EXPECT_EQ(readFileBytes(PasswdStandIn::answersPath()), PasswdStandIn::lines({ kPassword, kPassword }));
    const QStringList groups = groupsOf(m_user);
    EXPECT_TRUE(groups.contains(QStringLiteral("qz_local_pin")));
    EXPECT_TRUE(groups.contains(QStringLiteral("qz_local_pass")));
    // The profile stays on the token, as after any later failure.
    EXPECT_EQ(tokenProfiles().size(), 1);
}

// A profile for another host: when the plain passwd dialogue fails, the
// token's password-change dialogue is tried (PIN, password kind, password,
// change period), and the profile is written either way.
TEST_F(ProfileControllerTest, NotInitializedProfileFallsBackToTheTokenDialogue)
{
    {
        PasswdStandIn passwd(1);
        EXPECT_TRUE(m_controller.createNotInitializedProfile(kTokenPin, m_user, QStringLiteral("OTHERHOST"), kPassword,
                                                             true, false));
    }
    // Both dialogues append to one recording: the first two lines belong to the plain one, the
    // other four to the token's. The last line is -1 because this call has no change period to
    // give.
    EXPECT_EQ(readFileBytes(PasswdStandIn::answersPath()),
              PasswdStandIn::lines({ kPassword, kPassword, kTokenPin, QStringLiteral("manual"), kPassword,
                                     QStringLiteral("-1") }));
    EXPECT_EQ(storedPassword(m_user, QStringLiteral("OTHERHOST")), kPassword);
    {
        PasswdStandIn passwd(0);
        EXPECT_TRUE(m_controller.createNotInitializedProfile(kTokenPin, m_user, QStringLiteral("THIRDHOST"), kPassword,
                                                             true, true));
    }
    // The plain dialogue succeeded: no token dialogue.
    EXPECT_EQ(readFileBytes(PasswdStandIn::answersPath()), PasswdStandIn::lines({ kPassword, kPassword }));
    // Covers both creations: even the failed passwd of the first one is not reported to the user.
    EXPECT_TRUE(m_log.quiet()) << m_log.errors.join('\n').toStdString();
}

// One edit has to reach four places: the password on the token, the entry in memory, the account's
// groups and its password age. The last flag is true here, so the account leaves the password
// group although the flag before it is true as well.
TEST_F(ProfileControllerTest, EditChangesTokenAccountGroupsAndPeriod)
{
    ASSERT_TRUE(m_controller.createLocalProfile(kTokenPin, m_user, kPassword, QString(), true, false));
    selectProfile(m_user, localHost(), GlobalVals::PasswordAndPinPolicy);
    const QString newPassword = QStringLiteral("Edited-Pass-88");

    ASSERT_TRUE(m_controller.editProfile(kTokenPin, m_user, newPassword, QStringLiteral("20"), true, true))
        << m_log.errors.join('\n').toStdString();
    EXPECT_EQ(storedPassword(m_user, localHost()), newPassword);
    // The entry under key 7 was stored without the mark, so the edit itself must have set it.
    EXPECT_TRUE(GlobalVals::instance()->profiles().value(7).autoPass);
    const QStringList groups = groupsOf(m_user);
    EXPECT_TRUE(groups.contains(QStringLiteral("qz_local_pin")));
    EXPECT_FALSE(groups.contains(QStringLiteral("qz_local_pass")));
    EXPECT_EQ(passwordExpiry(m_user), 20);
    EXPECT_TRUE(m_log.quiet());

    // An empty password counts as a palindrome; the token half keeps it.
    EXPECT_FALSE(m_controller.editProfile(kTokenPin, m_user, QString(), QString(), false, false));
    // An empty password is also shorter than 8 characters, yet only the palindrome text is
    // reported, so that check decides first.
    EXPECT_EQ(m_log.errors, QStringList{ kPalindromeText });
    EXPECT_TRUE(m_controller.editProfileInToken(kTokenPin, QString(), false));
    EXPECT_EQ(storedPassword(m_user, localHost()), newPassword);
}

// Three attempts in turn: with nothing selected, with a wrong PIN, and with the right one. Only
// the last may change the token, the list in memory and the groups.
TEST_F(ProfileControllerTest, RemovalDeletesTheProfileClearsTheGroupsAndDropsTheEntry)
{
    EXPECT_FALSE(m_controller.removeProfile(kTokenPin));
    EXPECT_EQ(m_log.errors, QStringList{ QStringLiteral("Профиль для удаления не выбран") });
    // Cleared so that the next failure can be counted as the only error.
    m_log.errors.clear();

    ASSERT_TRUE(m_controller.createLocalProfile(kTokenPin, m_user, kPassword, QString(), true, false));
    selectProfile(m_user, localHost(), GlobalVals::PasswordAndPinPolicy);
    EXPECT_FALSE(m_controller.removeProfile(QStringLiteral("11111111")));
    ASSERT_EQ(m_log.errors.size(), 1);
    // Only the fixed beginning is compared; what follows the blank line is the reason of the
    // failure.
    EXPECT_TRUE(m_log.errors.first().startsWith(QStringLiteral("Ошибка в процессе удаление профиля.\n\n")));
    EXPECT_EQ(tokenProfiles().size(), 1);

    ASSERT_TRUE(m_controller.removeProfile(kTokenPin));
    EXPECT_TRUE(tokenProfiles().isEmpty());
    EXPECT_TRUE(GlobalVals::instance()->profiles().isEmpty());
    // Creation had added two policy groups; with both gone, the account's own group remains.
    EXPECT_EQ(groupsOf(m_user).size(), 1);
}

// The first three calls each leave out one field, user, password and then host, and the warnings
// must come in that order. No account named nina is set up here, so the profile has to be written
// without one.
TEST_F(ProfileControllerTest, NetworkProfilesNeedEveryFieldAndTouchNoAccount)
{
    EXPECT_FALSE(m_controller.createNetworkProfile(kTokenPin, QString(), QStringLiteral("EXAMPLE"), kPassword));
    EXPECT_FALSE(m_controller.createNetworkProfile(kTokenPin, QStringLiteral("nina"), QStringLiteral("EXAMPLE"), QString()));
    EXPECT_FALSE(m_controller.createNetworkProfile(kTokenPin, QStringLiteral("nina"), QString(), kPassword));
    EXPECT_EQ(m_log.warnings, QStringList({ QStringLiteral("Имя пользователя не задано"), QStringLiteral("Пароль не задан"),
                                            QStringLiteral("Не задано имя машины или домена") }));
    ASSERT_TRUE(m_controller.createNetworkProfile(kTokenPin, QStringLiteral("nina"), QStringLiteral("EXAMPLE"), kPassword));
    EXPECT_EQ(storedPassword(QStringLiteral("nina"), QStringLiteral("EXAMPLE")), kPassword);

    // Two host names are given, and only EXAMPLE has a profile for nina; one match is enough for
    // the edit. With NOWHERE in both places nothing is found and the edit fails.
    ASSERT_TRUE(m_controller.editNetworkProfile(kTokenPin, QStringLiteral("nina"), QStringLiteral("Net-Pass-2"),
                                                QStringLiteral("EXAMPLE"), QStringLiteral("OTHER")));
    EXPECT_EQ(storedPassword(QStringLiteral("nina"), QStringLiteral("EXAMPLE")), QStringLiteral("Net-Pass-2"));
    EXPECT_FALSE(m_controller.editNetworkProfile(kTokenPin, QStringLiteral("nina"), QStringLiteral("Net-Pass-3"),
                                                 QStringLiteral("NOWHERE"), QStringLiteral("NOWHERE")));
    ASSERT_EQ(m_log.errors.size(), 1);
    EXPECT_TRUE(m_log.errors.first().startsWith(QStringLiteral("Ошибка в процессе редактирования профиля.\n\n")));
}

// The profile starts with a typed password, so its user appears in the list below only because
// generation was switched on. The period goes to the account as its maximum age, 60, and switching
// off lifts the limit again.
TEST_F(ProfileControllerTest, PasswordGenerationSwitchesTypeAndMaximumAge)
{
    ASSERT_TRUE(m_controller.createLocalProfile(kTokenPin, m_user, kPassword, QString(), true, false));
    ASSERT_TRUE(m_controller.enablePasswordGeneration(kTokenPin, m_user, localHost(), QStringLiteral("60")));
    EXPECT_EQ(passwordExpiry(m_user), 60);
    EXPECT_EQ(m_controller.getProfilesWithAutoPass(static_cast<int>(m_slot)), QStringList{ m_user });

    ASSERT_TRUE(m_controller.disablePasswordGeneration(static_cast<int>(m_slot), kTokenPin, m_user));
    EXPECT_EQ(passwordExpiry(m_user), -1);
    EXPECT_TRUE(m_controller.getProfilesWithAutoPass(static_cast<int>(m_slot)).isEmpty());

    // The user exists but has no profile under this host, so the call fails with an error.
    EXPECT_FALSE(m_controller.enablePasswordGeneration(kTokenPin, m_user, QStringLiteral("NOWHERE"), QString()));
    ASSERT_EQ(m_log.errors.size(), 1);
    EXPECT_TRUE(m_log.errors.first().startsWith(
        QStringLiteral("Ошибка в процессе установки периода автоматической генерации пароля:\n\n")));
}

// Reading details of a missing entry must return defaults and leave the list alone. In a Qt map,
// the [] operator inserts a default entry for an unknown key, and such a ghost profile would show
// up in the counts.
TEST_F(ProfileControllerTest, ReadersNeverAddEntries)
{
    const QVariantMap none = m_controller.getProfileDetails(-1);
    EXPECT_EQ(none.value(QStringLiteral("policy")).toInt(), 2);
    EXPECT_EQ(none.value(QStringLiteral("id")).toInt(), -1);
    EXPECT_TRUE(m_controller.getCurrentUser().isEmpty());
    EXPECT_EQ(m_log.errors, QStringList{ QStringLiteral("Профиль не выбран !") });
    // Unlike -1, the id 3 could be a real key; the list must still be empty afterwards.
    m_controller.getProfileDetails(3);
    EXPECT_TRUE(GlobalVals::instance()->profiles().isEmpty());

    selectProfile(m_user, localHost(), GlobalVals::PinOnlyPolicy);
    EXPECT_EQ(m_controller.getCurrentUser(), QStringList{ m_user });
    EXPECT_EQ(m_controller.getUserList().first(), m_user);
    EXPECT_EQ(m_controller.getProfileDetails(7).value(QStringLiteral("policy")).toInt(), 1);
    EXPECT_EQ(m_controller.getProfilesNumber(), 1);
    EXPECT_FALSE(m_controller.isProfileDublicate());
}

// The controller adds the line in setPasswdConfig and takes it out in its destructor, so each
// inner block is the lifetime of one controller.
TEST_F(ProfileControllerTest, PasswdConfigIsUndoneOnlyWhenThisControllerAddedIt)
{
    // The line must be absent at the start, or the first half could not tell who added it.
    ASSERT_FALSE(isNoPkiPasswordEnabled(false));
    const bool knownSystem = osType() != GlobalVals::UnknownOS;
    {
        ProfileController controller;
        SignalLog log;
        log.watch(controller);
        controller.setPasswdConfig();
        // On a system that is not recognised nothing is added, and no error is reported for it.
        EXPECT_EQ(isNoPkiPasswordEnabled(false), knownSystem);
        EXPECT_TRUE(log.errors.isEmpty()) << log.errors.join('\n').toStdString();
    }
    EXPECT_FALSE(isNoPkiPasswordEnabled(false));
    if (!knownSystem)
        return;
    // A line that stood already is left standing.
    enableNoPkiPassword();
    {
        ProfileController controller;
        controller.setPasswdConfig();
    }
    // This controller found the line in place, so its end must not remove it.
    EXPECT_TRUE(isNoPkiPasswordEnabled(false));
    // The configuration outlives the test, so the line added by hand is taken out again for the
    // tests that follow.
    disableNoPkiPassword();
}

} // namespace
