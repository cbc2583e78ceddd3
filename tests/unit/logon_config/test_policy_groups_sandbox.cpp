// The policy group commands: real gpasswd on real accounts for the local
// kind, recording stand-ins of kinit, adcli, ipa and sss_cache for the
// domain kinds (arguments and standard input as the tools saw them).

#include "controller_fixture.h"
#include "dvexception.h"
#include "global_vals.h"
#include "net_fakes.h"
#include "policy_change_record.h"
#include "policy_groups.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QString kAdmin = QStringLiteral("admin");
const QString kAdminPassword = QStringLiteral("Adm1n-S3cret");

QString thrown(const std::function<void()>& call)
{
    const QString message = dvErrorOf(call);
    return message.isEmpty() ? QStringLiteral("<nothing thrown>") : message;
}

bool inGroup(const QString& user, const char* group)
{
    return groupsOf(user).contains(QLatin1String(group));
}

class LocalPolicyGroups : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GlobalVals::instance()->setIsNetwork(false);
        static int serial = 0;
        m_user = QStringLiteral("policy%1").arg(++serial);
        addUser(m_user, QStringLiteral("Policy-Pass-1"));
    }

    QString m_user;
};

struct LocalCase {
    int policy;
    bool pin;
    bool pass;
};

class LocalPolicyTable : public LocalPolicyGroups, public ::testing::WithParamInterface<LocalCase>
{
};

TEST_P(LocalPolicyTable, PolicyBecomesGroupsAndClearingRemovesBoth)
{
    setUserAuthPolicy(m_user, GetParam().policy, QString(), QString());
    EXPECT_EQ(inGroup(m_user, "qz_local_pin"), GetParam().pin);
    EXPECT_EQ(inGroup(m_user, "qz_local_pass"), GetParam().pass);
    EXPECT_FALSE(inGroup(m_user, "qz_net_pin"));

    clearUserAuthPolicy(m_user, QString(), QString());
    EXPECT_FALSE(inGroup(m_user, "qz_local_pin"));
    EXPECT_FALSE(inGroup(m_user, "qz_local_pass"));
}

INSTANTIATE_TEST_SUITE_P(Policies, LocalPolicyTable,
                         ::testing::Values(LocalCase{ GlobalVals::PasswordAndPinPolicy, true, true },
                                           LocalCase{ GlobalVals::PinOnlyPolicy, true, false },
                                           LocalCase{ GlobalVals::PasswordOnlyPolicy, false, true }));

TEST_F(LocalPolicyGroups, NoPolicyHasNoGroupAndTheUserStaysOutOfAll)
{
    EXPECT_EQ(thrown([&] { setUserAuthPolicy(m_user, GlobalVals::NoPolicy, QString(), QString()); }),
              QStringLiteral("Название группы не задано"));
    EXPECT_FALSE(inGroup(m_user, "qz_local_pin"));
    EXPECT_FALSE(inGroup(m_user, "qz_local_pass"));
}

TEST_F(LocalPolicyGroups, ClearingAUserInNoGroupPasses)
{
    EXPECT_EQ(dvErrorOf([&] { removeUserFromPolicyGroups(m_user); }), QString());
}

TEST_F(LocalPolicyGroups, UnknownUserFailsWithTheToolsOutput)
{
    const QString message = thrown([] { addUserToLocalPolicyGroup(QStringLiteral("nosuchuser"), 1); });
    EXPECT_TRUE(message.contains(QStringLiteral("nosuchuser"))) << message.toStdString();
}

// Leaves the record of a policy change as a process that dies during the
// change does (SIGKILL, a power cut): written, never removed.
void dieDuringAChange(const QString& user, int policy)
{
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const PolicyChangeRecord change(user, policy);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

struct InterruptedChange {
    const char* groupsLeft; // the groups the account was left in, by gpasswd -a
    int policy;             // the policy being set
    bool pin;
    bool pass;
};

// The next start finds what the dead changes left and gives each account the
// policy that was being set, whatever groups it was left in; an account
// removed since and a record that cannot be read are dropped; nothing is
// left for the start after.
TEST_F(LocalPolicyGroups, ChangesCutByTheProcessDyingAreCompletedAtTheNextStart)
{
    const QList<InterruptedChange> cases{
        { "", GlobalVals::PinOnlyPolicy, true, false },
        { "qz_local_pass", GlobalVals::PinOnlyPolicy, true, false },
        { "", GlobalVals::PasswordAndPinPolicy, true, true },
        { "qz_local_pin", GlobalVals::PasswordOnlyPolicy, false, true },
        { "qz_local_pin qz_local_pass", GlobalVals::NoPolicy, false, false },
    };
    QStringList users;
    for (const InterruptedChange& change : cases) {
        const QString user = m_user + QStringLiteral("r%1").arg(users.size());
        addUser(user, QStringLiteral("Policy-Pass-1"));
        for (const QString& group : QString::fromLatin1(change.groupsLeft).split(' ', Qt::SkipEmptyParts))
            shell(QStringLiteral("gpasswd -a %1 %2").arg(user, group));
        dieDuringAChange(user, change.policy);
        users << user;
    }
    const QString gone = m_user + QStringLiteral("gone");
    addUser(gone, QStringLiteral("Policy-Pass-1"));
    dieDuringAChange(gone, GlobalVals::PinOnlyPolicy);
    shell(QStringLiteral("userdel -r ") + gone);
    const QDir records(QStringLiteral("/usr/local/etc/qzdrovak/policy-changes"));
    ASSERT_EQ(records.entryList(QDir::Files).size(), users.size() + 1);
    QFile torn(records.filePath(QStringLiteral("746f726e.json")));
    ASSERT_TRUE(torn.open(QIODevice::WriteOnly));
    torn.write("{\"user\": \"to");
    torn.close();

    PolicyChangeRecord::repairInterrupted();

    for (int i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(std::string("left in '") + cases[i].groupsLeft + "', policy " + std::to_string(cases[i].policy));
        EXPECT_EQ(inGroup(users[i], "qz_local_pin"), cases[i].pin);
        EXPECT_EQ(inGroup(users[i], "qz_local_pass"), cases[i].pass);
    }
    EXPECT_EQ(records.entryList(QDir::Files | QDir::Hidden), QStringList());
    // Nothing left to do: a second start changes nothing.
    PolicyChangeRecord::repairInterrupted();
    EXPECT_TRUE(inGroup(users[0], "qz_local_pin"));
}

// A change that fails with the account out of its groups (a tool that fails
// or times out between the removal and the return) does not wait for the
// next start: the account gets the policy being set at once, and no record
// is left.
TEST_F(LocalPolicyGroups, AChangeEndedByAnErrorStillLeavesTheAccountInThePolicysGroups)
{
    const QString user = m_user + QStringLiteral("e");
    addUser(user, QStringLiteral("Policy-Pass-1"));
    shell(QStringLiteral("gpasswd -a %1 qz_local_pass").arg(user));
    EXPECT_THROW(
        {
            const PolicyChangeRecord change(user, GlobalVals::PinOnlyPolicy);
            removeUserFromLocalPolicyGroups(user);
            throw DVException(QStringLiteral("passwd timed out"));
        },
        DVException);
    EXPECT_TRUE(inGroup(user, "qz_local_pin"));
    EXPECT_FALSE(inGroup(user, "qz_local_pass"));
    EXPECT_EQ(QDir(QStringLiteral("/usr/local/etc/qzdrovak/policy-changes")).entryList(QDir::Files | QDir::Hidden),
              QStringList());
}

// A change under way in another run of the configurator: its record written,
// held there until killed (SIGKILL, as a power cut would end it).
class ChangeInAnotherRun
{
public:
    ChangeInAnotherRun(const QString& user, int policy)
    {
        int ready[2];
        int hold[2];
        if (::pipe2(ready, O_CLOEXEC) != 0 || ::pipe2(hold, O_CLOEXEC) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            char byte = 1;
            try {
                const PolicyChangeRecord change(user, policy);
                (void)!::write(ready[1], &byte, 1);
                // Until killed, or the test's end closes the pipe.
                (void)!::read(hold[0], &byte, 1);
            } catch (...) {
            }
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(hold[0]);
        m_hold = hold[1];
        char byte = 0;
        m_started = m_pid > 0 && ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
    }
    ~ChangeInAnotherRun()
    {
        kill();
        ::close(m_hold);
    }

    bool started() const { return m_started; }
    void kill()
    {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
    int m_hold = -1;
    bool m_started = false;
};

// The names of the files in the record folder, in one line.
std::string recordFolder(QDir::Filters filters)
{
    return QDir(QStringLiteral("/usr/local/etc/qzdrovak/policy-changes"))
        .entryList(filters, QDir::Name)
        .join(QLatin1Char(' '))
        .toStdString();
}

std::string recordOf(const QString& user)
{
    return user.toUtf8().toHex().toStdString() + ".json";
}

// The other run's account was in the password group, and is out of both for
// its passwd when this run comes: a start (the repair) and a second change
// of the account leave that run's record alone, and once it is killed the
// next start still gives the account the policy it was setting.
TEST_F(LocalPolicyGroups, AChangeUnderWayKeepsItsRecordUntilItsRunEnds)
{
    for (const bool secondChange : { false, true }) {
        SCOPED_TRACE(secondChange ? "a second change of the account" : "a start");
        const QString user = m_user + (secondChange ? QStringLiteral("c") : QStringLiteral("s"));
        addUser(user, QStringLiteral("Policy-Pass-1"));
        shell(QStringLiteral("gpasswd -a %1 qz_local_pass").arg(user));
        ChangeInAnotherRun other(user, GlobalVals::PinOnlyPolicy);
        ASSERT_TRUE(other.started());
        shell(QStringLiteral("gpasswd -d %1 qz_local_pass").arg(user));

        if (secondChange) {
            EXPECT_EQ(thrown([&] { const PolicyChangeRecord change(user, GlobalVals::PasswordAndPinPolicy); }),
                      QStringLiteral("Группы политики входа пользователя %1 сейчас изменяет другое действие "
                                     "конфигуратора. Повторите, когда оно завершится.")
                          .arg(user));
        } else {
            PolicyChangeRecord::repairInterrupted();
            // Its groups are the running change's to set.
            EXPECT_FALSE(inGroup(user, "qz_local_pin"));
        }
        EXPECT_EQ(recordFolder(QDir::Files), recordOf(user));

        other.kill();
        PolicyChangeRecord::repairInterrupted();
        EXPECT_TRUE(inGroup(user, "qz_local_pin"));
        EXPECT_FALSE(inGroup(user, "qz_local_pass"));
        EXPECT_EQ(recordFolder(QDir::Files | QDir::Hidden), "");
    }
}

// A record the previous build left has no lock beside it: its writer has
// ended, and the account gets the policy.
TEST_F(LocalPolicyGroups, ARecordWithoutItsLockIsRepaired)
{
    const QDir folder(QStringLiteral("/usr/local/etc/qzdrovak/policy-changes"));
    ASSERT_TRUE(folder.mkpath(QStringLiteral(".")));
    QFile record(folder.filePath(QString::fromStdString(recordOf(m_user))));
    ASSERT_TRUE(record.open(QIODevice::WriteOnly));
    record.write(QStringLiteral("{\"user\":\"%1\",\"policy\":1}").arg(m_user).toUtf8());
    record.close();

    PolicyChangeRecord::repairInterrupted();
    EXPECT_TRUE(inGroup(m_user, "qz_local_pin"));
    EXPECT_FALSE(inGroup(m_user, "qz_local_pass"));
    EXPECT_EQ(recordFolder(QDir::Files | QDir::Hidden), "");
}

TEST(PolicyGroupNames, NamesThatToolsWouldMisreadAreRefusedBeforeAnyToolRuns)
{
    GlobalVals::instance()->setIsNetwork(false);
    const QString marker = QStringLiteral("/tmp/dv-policy-injected");
    QFile::remove(marker);
    for (const QString& name : { QString(), QStringLiteral("-a"), QStringLiteral("--help"),
                                 QStringLiteral("bob\nqz_local_pin"), QStringLiteral("bob\tx") }) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(thrown([&] { addUserToLocalPolicyGroup(name, 1); }), QStringLiteral("Некорректное имя пользователя"));
        EXPECT_EQ(thrown([&] { clearUserAuthPolicy(name, QString(), QString()); }),
                  QStringLiteral("Некорректное имя пользователя"));
    }
    // Quoted for the shell: the text after ";" is part of a (unknown) name.
    EXPECT_NE(thrown([&] { addUserToLocalPolicyGroup(QStringLiteral("x;touch ") + marker, 1); }),
              QStringLiteral("<nothing thrown>"));
    EXPECT_NE(thrown([&] { addUserToLocalPolicyGroup(QStringLiteral("$(touch ") + marker + QLatin1Char(')'), 1); }),
              QStringLiteral("<nothing thrown>"));
    EXPECT_FALSE(QFile::exists(marker));
}

// The domain tools are stand-ins; kinit is one too while these tests run.
class DomainPolicyGroups : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FakeTools::reset();
        const QString kinit = FakeTools::binDir() + QStringLiteral("/kinit");
        QFile::remove(kinit);
        ASSERT_TRUE(QFile::copy(FakeTools::binDir() + QStringLiteral("/adcli"), kinit));
        GlobalVals::instance()->setIsNetwork(true);
    }
    void TearDown() override
    {
        FakeTools::remove(QStringLiteral("kinit"));
        GlobalVals::instance()->setIsNetwork(false);
        GlobalVals::instance()->setIsAD(false);
    }

    // The administrator password reached the tools only on standard input.
    static void expectPasswordOnlyOnStdin()
    {
        for (const QString& call : FakeTools::calls())
            EXPECT_FALSE(call.contains(kAdminPassword)) << call.toStdString();
    }
};

TEST_F(DomainPolicyGroups, ActiveDirectoryAddsTheNameAloneWithThePasswordOnStdin)
{
    GlobalVals::instance()->setIsAD(true);
    setUserAuthPolicy(QStringLiteral("nina@example.com"), GlobalVals::PasswordAndPinPolicy, kAdmin, kAdminPassword);

    const QString add = QStringLiteral("adcli [add-member] [--domain=example.com] [%1] [nina] [-U] [admin] "
                                       "[--stdin-password]");
    const QString remove = QStringLiteral("adcli [remove-member] [--domain=example.com] [%1] [nina] [-U] [admin] "
                                          "[--stdin-password]");
    EXPECT_EQ(FakeTools::calls(QStringLiteral("adcli")),
              QStringList({ remove.arg(QStringLiteral("qz_net_pass")), remove.arg(QStringLiteral("qz_net_pin")),
                            add.arg(QStringLiteral("qz_net_pin")), add.arg(QStringLiteral("qz_net_pass")) }));
    EXPECT_EQ(FakeTools::calls(QStringLiteral("kinit")), QStringList{ QStringLiteral("kinit [admin]") });
    EXPECT_EQ(FakeTools::input(QStringLiteral("adcli")), QByteArray(kAdminPassword.toUtf8() + '\n').repeated(4));
    EXPECT_EQ(FakeTools::input(QStringLiteral("kinit")), kAdminPassword.toUtf8() + '\n');
    // SSSD forgets the whole name, domain part included.
    EXPECT_EQ(FakeTools::calls(QStringLiteral("sss_cache")),
              QStringList{ QStringLiteral("sss_cache [-u] [nina@example.com]") });
    expectPasswordOnlyOnStdin();
}

struct AdcliFailure {
    int exitCode;
    const char* expected;
};

class AdcliFailureTable : public DomainPolicyGroups, public ::testing::WithParamInterface<AdcliFailure>
{
};

TEST_P(AdcliFailureTable, ExitCodesGiveTheirTexts)
{
    GlobalVals::instance()->setIsAD(true);
    FakeTools::setExitCode(QStringLiteral("adcli"), GetParam().exitCode);
    FakeTools::setOutput(QStringLiteral("adcli"), "adcli said no");
    EXPECT_EQ(thrown([] { addUserToPolicyGroupAD(QStringLiteral("nina"), 1, kAdmin, kAdminPassword); }),
              QString::fromUtf8(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Codes, AdcliFailureTable,
    ::testing::Values(AdcliFailure{ 3, "adcli: Не удалось подключиться к домену example.com: Не удалось пройти "
                                       "аутентификацию как admin: Клиент admin не найден в базе данных Kerberos" },
                      AdcliFailure{ 5, "adcli: Ошибка добавления участника в группу qz_net_pin в домене example.com. "
                                       "Не удается найти запись группы qz_net_pin в домене" },
                      AdcliFailure{ 1, "adcli said no\n" }));

TEST_F(DomainPolicyGroups, ActiveDirectoryRemovalGoesOnAfterAFailedKinit)
{
    GlobalVals::instance()->setIsAD(true);
    FakeTools::setExitCode(QStringLiteral("kinit"), 1);
    FakeTools::setExitCode(QStringLiteral("adcli"), 1);
    EXPECT_EQ(dvErrorOf([] { removeUserFromPolicyGroupAD(QStringLiteral("nina"), kAdmin, kAdminPassword); }),
              QString());
    EXPECT_EQ(FakeTools::calls(QStringLiteral("adcli")).size(), 2);
}

TEST_F(DomainPolicyGroups, FreeIpaAddsAfterKinitAndAFailedKinitStopsEverything)
{
    setUserAuthPolicy(QStringLiteral("oleg@example.com"), GlobalVals::PinOnlyPolicy, kAdmin, kAdminPassword);
    EXPECT_EQ(FakeTools::calls(QStringLiteral("ipa")),
              QStringList({ QStringLiteral("ipa [group-remove-member] [qz_net_pass] [--users=oleg]"),
                            QStringLiteral("ipa [group-remove-member] [qz_net_pin] [--users=oleg]"),
                            QStringLiteral("ipa [group-add-member] [qz_net_pin] [--users=oleg]") }));
    EXPECT_EQ(FakeTools::input(QStringLiteral("kinit")), QByteArray(kAdminPassword.toUtf8() + '\n').repeated(2));
    EXPECT_TRUE(FakeTools::input(QStringLiteral("ipa")).isEmpty());
    expectPasswordOnlyOnStdin();

    FakeTools::reset();
    FakeTools::setExitCode(QStringLiteral("kinit"), 1);
    FakeTools::setError(QStringLiteral("kinit"), "kinit: Password incorrect");
    EXPECT_EQ(thrown([] { addUserToPolicyGroupIPA(QStringLiteral("oleg"), 1, kAdmin, kAdminPassword); }),
              QStringLiteral("\nkinit: Password incorrect"));
    EXPECT_TRUE(FakeTools::calls(QStringLiteral("ipa")).isEmpty());
}

TEST_F(DomainPolicyGroups, DomainAdministratorNamesAreCheckedToo)
{
    GlobalVals::instance()->setIsAD(true);
    EXPECT_EQ(thrown([] { addUserToPolicyGroupAD(QStringLiteral("nina"), 1, QStringLiteral("-x"), kAdminPassword); }),
              QStringLiteral("Некорректное имя пользователя"));
    EXPECT_EQ(thrown([] { addUserToPolicyGroupIPA(QStringLiteral("-x@example.com"), 1, kAdmin, kAdminPassword); }),
              QStringLiteral("Некорректное имя пользователя"));
    EXPECT_TRUE(FakeTools::calls().isEmpty());
}

} // namespace
