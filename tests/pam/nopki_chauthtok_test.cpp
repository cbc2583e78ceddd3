// The no-PKI module's password change through the real libpam, with real
// users and groups: it rewrites /etc/shadow and /etc/group, so the program
// runs only inside dv-sandbox.

#include "module_exceptions.h"
#include "nopki_bench.h"
#include "qz_auth_nopki.h"
#include "sandbox_guard.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fstream>
#include <functional>
#include <grp.h>
#include <iterator>
#include <shadow.h>
#include <sstream>
#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

namespace {
bool g_failRandom = false;
} // namespace

// OpenSSL's generator as the module sees it (the program exports its
// symbols): failing on demand, else the real one.
extern "C" int RAND_bytes(unsigned char* buffer, int count)
{
    if (g_failRandom) {
        return 0;
    }
    using RandBytes = int (*)(unsigned char*, int);
    static const RandBytes real = reinterpret_cast<RandBytes>(dlsym(RTLD_NEXT, "RAND_bytes"));
    return real(buffer, count);
}

namespace {

const char kPin[] = "Pq7-Zx93";
const char kOldPassword[] = "Old-Account-Pass-1";
const char kPinPrompt[] = "Укажите PIN для T: ";
const char kTypePrompt[] = "Тип пароля (manual | auto): ";
const char kNewPrompt[] = "Введите новый пароль: ";
const char kDaysPrompt[] = "Дней до смены пароля (-1 - бессрочно): ";
const uid_t kNonRootUid = 4242;
// How the store's dump names a kept copy of a previous password.
const char kKeptCopyApplication[] = "qz-tf-auth previous password";

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The module's account line of a service file as the product installs it,
// naming the module by its build path.
std::string installedAccountLine(const std::string& serviceFile)
{
    std::istringstream lines(readFile(std::string(DV_SERVICE_FILES_DIR) + "/" + serviceFile));
    std::string line;
    std::string found;
    while (std::getline(lines, line)) {
        if (line.rfind("account", 0) == 0) {
            EXPECT_TRUE(found.empty()) << "one account line in " << serviceFile;
            found = line;
        }
    }
    const std::string moduleName = "pam_qz_nopki.so";
    const std::size_t at = found.find(moduleName);
    if (at == std::string::npos) {
        ADD_FAILURE() << "no account line of the module in " << serviceFile;
        return found;
    }
    return found.replace(at, moduleName.size(), DV_PAM_NOPKI_MODULE);
}

std::vector<std::string> membersOf(const std::string& group, const std::string& file = "/etc/group")
{
    std::istringstream lines(readFile(file));
    std::string line;
    while (std::getline(lines, line)) {
        if (line.compare(0, group.size() + 1, group + ":") != 0) {
            continue;
        }
        std::vector<std::string> members;
        std::istringstream list(line.substr(line.rfind(':') + 1));
        std::string member;
        while (std::getline(list, member, ',')) {
            members.push_back(member);
        }
        return members;
    }
    return {};
}

bool isMember(const std::string& group, const std::string& user)
{
    const std::vector<std::string> members = membersOf(group);
    return std::find(members.begin(), members.end(), user) != members.end();
}

long maxDays(const std::string& user)
{
    const spwd* entry = getspnam(user.c_str());
    return entry != nullptr ? entry->sp_max : -2; // -1: no maximum
}

// The findings of the password file checker: a rewrite must add none.
std::string checkerFindings()
{
    return runCommand({ "pwck", "-r" }).out;
}

// The group checker must find nothing at all, and the group shadow file's
// member lists of the policy groups must be the group file's.
void expectGroupFilesAgree()
{
    const CommandOutput grpck = runCommand({ "grpck", "-r" });
    EXPECT_EQ(grpck.status, 0) << grpck.out;
    for (const char* group : { "qz_local_pin", "qz_local_pass" }) {
        EXPECT_EQ(membersOf(group, "/etc/gshadow"), membersOf(group)) << group;
    }
}

// The process's real user id for a while, the effective one staying root:
// what a set-user-ID passwd run by that user looks like to the module.
class RealUid
{
public:
    explicit RealUid(uid_t uid) { EXPECT_EQ(setresuid(uid, 0, 0), 0); }
    ~RealUid() { setresuid(0, 0, 0); }
    RealUid(const RealUid&) = delete;
    RealUid& operator=(const RealUid&) = delete;
};

// What the profile on the token holds, read as a logon would.
struct StoredProfile
{
    std::string password;
    CK_ULONG type = 0;
    QZ_PROFILE_DATE modified {};
};

// How the logon service dv-net-logon stacks the directory's modules around
// the module.
struct NetLogonStack
{
    bool directoryRefuses = false; // the directory still holds the old password
    bool accountLine = true;       // the module's account line after the directory's
};

class ChauthtokTest : public NoPkiBench
{
protected:
    void SetUp() override
    {
        slot = tokens.insert({ "0A1B2C3D", "Orvane Lumen", "T", kPin });
        user = addUser({ "qz_local_pin", "qz_local_pass" });
    }

    static std::string addUser(const std::vector<std::string>& groups, bool withProfileOnly = false)
    {
        static int counter = 0;
        const std::string name = "dvchg" + std::to_string(++counter);
        if (withProfileOnly) {
            return name;
        }
        std::vector<std::string> argv = { "useradd", "-m" };
        std::string list;
        for (const std::string& g : groups) {
            list += (list.empty() ? "" : ",") + g;
        }
        if (!list.empty()) {
            argv.insert(argv.end(), { "-G", list });
        }
        argv.push_back(name);
        EXPECT_EQ(runCommand(argv).status, 0) << "useradd " << name;
        return name;
    }

    void writeProfile(const std::string& name, CK_ULONG type)
    {
        writeProfiles(slot, kPin, { name, localDomain(), kOldPassword, type });
    }

    // A network account's expired password changed to Fresh-Pass-77, the
    // old one kept on the token; the logon service dv-net-logon, where the
    // probe plays the directory's modules.
    void keepNetworkCopy(const NetLogonStack& stack = NetLogonStack())
    {
        const std::string host = upperHost();
        ASSERT_NE(host.find('.'), std::string::npos) << "the sandbox's host name has a domain";
        user = addUser({}, true);
        writeProfiles(slot, kPin, { user, host.substr(host.find('.') + 1), kOldPassword, QZ_PASSWORD_TYPE_MANUAL });
        conversation.answer(PAM_PROMPT_ECHO_OFF, kPin);
        conversation.answer(PAM_PROMPT_ECHO_OFF, "Fresh-Pass-77");
        ASSERT_EQ(chauthtok(PAM_CHANGE_EXPIRED_AUTHTOK, { "net_auth" }), PAM_SUCCESS);
        ASSERT_NE(tokens.ctl({ "dump" }).find(kKeptCopyApplication), std::string::npos) << "the change kept a copy";
        std::vector<std::string> lines = { std::string("auth required ") + DV_PAM_NOPKI_MODULE + " net_auth",
                                           std::string("auth optional ") + DV_PAM_PROBE_MODULE + " report" };
        if (stack.directoryRefuses) {
            lines.push_back(std::string("auth required ") + DV_PAM_PROBE_MODULE + " rc=" + std::to_string(PAM_AUTH_ERR));
        }
        lines.push_back(std::string("account required ") + DV_PAM_PROBE_MODULE);
        if (stack.accountLine) {
            lines.push_back(installedAccountLine("qz-tf-net-auth_nopki"));
        }
        dir.write("dv-net-logon", lines);
    }

    // The service: [probe before in auth], the module in the password stack
    // with its code passed on as it is, the probe reporting after it.
    int chauthtok(int flags, const std::vector<std::string>& args = {}, const std::string& authProbe = std::string())
    {
        std::string moduleLine = std::string("password required ") + DV_PAM_NOPKI_MODULE;
        for (const std::string& arg : args) {
            moduleLine += " " + arg;
        }
        dir.write(service, { "auth required " + std::string(DV_PAM_PROBE_MODULE) + " " + authProbe, moduleLine,
                              std::string("password required ") + DV_PAM_PROBE_MODULE + " report" });
        PamTransaction pam(dir, service, user, conversation);
        if (!authProbe.empty()) {
            EXPECT_EQ(pam.authenticate(), PAM_SUCCESS);
        }
        const int rc = pam.chauthtok(flags);
        after = conversation.probeReports().empty() ? dvprobe::ProbeReport() : conversation.probeReports().back();
        return rc;
    }

    // Logons (user, expected result) on one handle, then [beforeChange,]
    // the password change of changeUser on it, with root's flags; the probe
    // reports after the change.
    int logonThenChange(const std::vector<std::pair<std::string, int>>& logons, const std::string& changeUser,
                        const std::function<void()>& beforeChange = {})
    {
        dir.write("dv-logon-change", { std::string("auth required ") + DV_PAM_NOPKI_MODULE,
                                       std::string("password required ") + DV_PAM_NOPKI_MODULE,
                                       std::string("password required ") + DV_PAM_PROBE_MODULE + " report" });
        PamTransaction pam(dir, "dv-logon-change", logons.front().first, conversation);
        for (const auto& logon : logons) {
            EXPECT_EQ(pam_set_item(pam.handle(), PAM_USER, logon.first.c_str()), PAM_SUCCESS);
            EXPECT_EQ(pam.authenticate(), logon.second) << logon.first;
        }
        if (beforeChange) {
            beforeChange();
        }
        EXPECT_EQ(pam_set_item(pam.handle(), PAM_USER, changeUser.c_str()), PAM_SUCCESS);
        const int rc = pam.chauthtok(0);
        after = conversation.probeReports().empty() ? dvprobe::ProbeReport() : conversation.probeReports().back();
        return rc;
    }

    StoredProfile stored() const
    {
        QZAuthNoPKI auth(nullptr);
        StoredProfile profile;
        if (!auth.findTokenWithProfile(user, upperHost(), QZAuthNoPKI::Local)) {
            ADD_FAILURE() << "no profile of " << user;
            return profile;
        }
        auth.login(SecretString(kPin));
        const SecretString password = auth.getPassword();
        profile.password.assign(password.data(), password.size());
        profile.type = auth.getPasswordType();
        CK_ATTRIBUTE date = { CKA_DV_MODIFIED_DATE, &profile.modified, sizeof(profile.modified) };
        EXPECT_EQ(C_GetAttributeValue(auth.session(), auth.profile().handle, &date, 1), CKR_OK);
        return profile;
    }

    static void expectToday(const QZ_PROFILE_DATE& date)
    {
        const QZ_PROFILE_DATE now = make_local_time();
        EXPECT_EQ(date.year, now.year);
        EXPECT_EQ(date.month, now.month);
        EXPECT_EQ(date.day, now.day);
    }

    CK_SLOT_ID slot = 0;
    std::string user;
    std::string service = kService;
    dvprobe::ProbeReport after;
};

struct RootCase
{
    const char* name;
    std::vector<std::string> groups;
    const char* typeAnswer;
    const char* typedPassword; // nullptr: generated
    const char* daysAnswer;
    CK_ULONG type;
    long maxDays;
    bool inPin;
    bool inPass;
};

void PrintTo(const RootCase& c, std::ostream* os)
{
    *os << c.name;
}

class RootChangeTest : public ChauthtokTest, public ::testing::WithParamInterface<RootCase>
{
};

TEST_P(RootChangeTest, RewritesTokenShadowAndGroups)
{
    const RootCase& c = GetParam();
    user = addUser(c.groups);
    writeProfile(user, QZ_PASSWORD_TYPE_MANUAL);
    const std::string shadowBefore = readFile("/etc/shadow");
    struct stat shadowStatus {};
    ASSERT_EQ(stat("/etc/shadow", &shadowStatus), 0);
    const std::string findingsBefore = checkerFindings();
    conversation.answer(PAM_PROMPT_ECHO_OFF, kPin);
    conversation.answer(PAM_PROMPT_ECHO_ON, c.typeAnswer);
    std::vector<std::string> prompts = { kPinPrompt, kTypePrompt };
    if (c.typedPassword != nullptr) {
        conversation.answer(PAM_PROMPT_ECHO_OFF, c.typedPassword);
        prompts.push_back(kNewPrompt);
    }
    conversation.answer(PAM_PROMPT_ECHO_ON, c.daysAnswer);
    prompts.push_back(kDaysPrompt);

    ASSERT_EQ(chauthtok(0), PAM_SUCCESS);

    EXPECT_EQ(conversation.prompts(), prompts);
    const StoredProfile profile = stored();
    EXPECT_EQ(profile.type, c.type);
    if (c.typedPassword != nullptr) {
        EXPECT_EQ(profile.password, c.typedPassword);
    } else {
        EXPECT_EQ(profile.password.size(), 63U);
    }
    expectToday(profile.modified);
    EXPECT_EQ(after.authtok, profile.password) << "the next module sets the token's new password";
    EXPECT_FALSE(after.hasOldAuthtok) << "root needs no old password";
    EXPECT_EQ(maxDays(user), c.maxDays);
    EXPECT_EQ(isMember("qz_local_pin", user), c.inPin);
    EXPECT_EQ(isMember("qz_local_pass", user), c.inPass);

    EXPECT_EQ(readFile("/etc/shadow-"), shadowBefore) << "the previous shadow file is kept as its backup";
    struct stat status {};
    ASSERT_EQ(stat("/etc/shadow", &status), 0);
    EXPECT_EQ(status.st_mode, shadowStatus.st_mode);
    EXPECT_EQ(status.st_uid, shadowStatus.st_uid);
    EXPECT_EQ(status.st_gid, shadowStatus.st_gid);
    EXPECT_EQ(checkerFindings(), findingsBefore) << "pwck finds nothing new";
    expectGroupFilesAgree();
    EXPECT_FALSE(log.containsFragment(profile.password)) << "the password must never be logged";
    EXPECT_FALSE(log.containsFragment(kPin)) << "the PIN must never be logged";
}

INSTANTIATE_TEST_SUITE_P(
    Root, RootChangeTest,
    ::testing::Values(
        RootCase { "generated_moves_to_pin_only", { "qz_local_pin", "qz_local_pass" }, "auto", nullptr, "30",
                   QZ_PASSWORD_TYPE_AUTO, 30, true, false },
        RootCase { "generated_from_password_only", { "qz_local_pass" }, "а", nullptr, "12345", QZ_PASSWORD_TYPE_AUTO,
                   9999, true, false },
        RootCase { "generated_without_groups", {}, "авто", nullptr, "0", QZ_PASSWORD_TYPE_AUTO, 0, true, false },
        RootCase { "typed_keeps_groups", { "qz_local_pin", "qz_local_pass" }, "manual", "Typed-Pass-42", "-5",
                   QZ_PASSWORD_TYPE_MANUAL, -1, true, true },
        RootCase { "typed_russian_word", { "qz_local_pass" }, "ручной", "Другой-Pass-7", "+45",
                   QZ_PASSWORD_TYPE_MANUAL, 45, false, true }),
    [](const ::testing::TestParamInfo<RootCase>& info) { return std::string(info.param.name); });

// With only the serial or only the model in "applet=", the change looks on
// every token, so a profile on another token than the named one is found.
TEST_F(ChauthtokTest, HalfAnAppletArgumentSearchesEveryToken)
{
    writeProfile(user, QZ_PASSWORD_TYPE_MANUAL);
    for (const char* applet : { "applet=FFFF0000", "applet=Gost2" }) {
        conversation.answer(PAM_PROMPT_ECHO_OFF, kPin);
        conversation.answer(PAM_PROMPT_ECHO_ON, "manual");
        conversation.answer(PAM_PROMPT_ECHO_OFF, "Half-Applet-5");
        conversation.answer(PAM_PROMPT_ECHO_ON, "30");

        EXPECT_EQ(chauthtok(0, { applet }), PAM_SUCCESS) << applet;
        EXPECT_EQ(stored().password, "Half-Applet-5") << applet;
        EXPECT_TRUE(log.contains(LOG_INFO, "Выполняется поиск профиля на всех апплетах")) << applet;
    }
}

// The batch password tools answer every question with the new password:
// there the module asks nothing, refuses a user whose password lives on a
// token present (no PIN attempt is spent) and lets the others through to
// the distribution's change.
struct BatchCase
{
    const char* name;
    const char* service;
    bool withProfile;
    int result;
};

void PrintTo(const BatchCase& c, std::ostream* os)
{
    *os << c.name;
}

class BatchServiceTest : public ChauthtokTest, public ::testing::WithParamInterface<BatchCase>
{
};

TEST_P(BatchServiceTest, AsksNoPinWhereNobodyCanAnswer)
{
    const BatchCase& c = GetParam();
    if (c.withProfile) {
        writeProfile(user, QZ_PASSWORD_TYPE_MANUAL);
    }
    service = c.service;
    const std::string shadow = readFile("/etc/shadow");
    for (int i = 0; i < 8; ++i) {
        conversation.answer(PAM_PROMPT_ECHO_OFF, "Batch-New-Pass-1");
    }

    EXPECT_EQ(chauthtok(0), c.result);

    EXPECT_TRUE(conversation.prompts().empty());
    EXPECT_EQ(tokens.userPinFailures(slot), 0U) << "no PIN attempt spent";
    EXPECT_EQ(readFile("/etc/shadow"), shadow);
    if (c.withProfile) {
        EXPECT_EQ(conversation.textsOf(PAM_ERROR_MSG),
                  std::vector<std::string> { "Пароль пользователя " + user
                                             + " хранится в профиле на электронном ключе. Смените его там, где можно "
                                               "ввести PIN-код." });
        EXPECT_EQ(stored().password, kOldPassword);
        EXPECT_FALSE(after.hasAuthtok) << "nothing reaches the account's own change";
    }
}

INSTANTIATE_TEST_SUITE_P(Services, BatchServiceTest,
                         ::testing::Values(BatchCase { "chpasswd_with_profile", "chpasswd", true, PAM_PERM_DENIED },
                                           BatchCase { "newusers_with_profile", "newusers", true, PAM_PERM_DENIED },
                                           BatchCase { "chpasswd_without_profile", "chpasswd", false, PAM_TRY_AGAIN }),
                         [](const ::testing::TestParamInfo<BatchCase>& info) { return std::string(info.param.name); });

TEST_F(ChauthtokTest, PinKeptByTheLogonIsNotAsked)
{
    writeProfile(user, QZ_PASSWORD_TYPE_MANUAL);
    conversation.answer(PAM_PROMPT_ECHO_OFF, kPin);
    conversation.answer(PAM_PROMPT_ECHO_ON, "auto");
    conversation.answer(PAM_PROMPT_ECHO_ON, "30");

    ASSERT_EQ(logonThenChange({ { user, PAM_SUCCESS } }, user), PAM_SUCCESS);

    EXPECT_EQ(conversation.prompts(), (std::vector<std::string> { kPinPrompt, kTypePrompt, kDaysPrompt }));
    EXPECT_EQ(stored().type, QZ_PASSWORD_TYPE_AUTO);
}

struct ReusedHandleCase
{
    const char* name;
    bool sameToken; // the other user's profile is on the first user's token
    bool refusedLogon; // the first user logs on once more and is refused
    bool otherUser;
};

void PrintTo(const ReusedHandleCase& c, std::ostream* os)
{
    *os << c.name;
}

class ReusedHandleTest : public ChauthtokTest, public ::testing::WithParamInterface<ReusedHandleCase>
{
};

// A host may keep one handle for several logons and changes. The PIN kept
// by a logon serves only the user it was checked for, on that token, and
// only while that logon is the latest: anything else asks again rather than
// spend a try of a token's PIN counter, or unlock a profile, with it.
TEST_P(ReusedHandleTest, KeptPinServesOnlyItsUserAndToken)
{
    const ReusedHandleCase& c = GetParam();
    writeProfile(user, QZ_PASSWORD_TYPE_MANUAL);
    std::string changed = user;
    CK_SLOT_ID changedSlot = slot;
    std::string changedPin = kPin;
    std::string changedPrompt = kPinPrompt;
    if (c.otherUser) {
        changed = addUser({ "qz_local_pin", "qz_local_pass" });
        if (!c.sameToken) {
            changedPin = "Ub4-Kw61";
            changedSlot = tokens.insert({ "0B2C3D4E", "Orvane Lumen", "U", changedPin });
            changedPrompt = "Укажите PIN для U: ";
        }
        writeProfiles(changedSlot, changedPin, { changed, localDomain(), kOldPassword, QZ_PASSWORD_TYPE_MANUAL });
    }
    std::vector<std::pair<std::string, int>> logons = { { user, PAM_SUCCESS } };
    std::vector<std::string> prompts = { kPinPrompt };
    conversation.answer(PAM_PROMPT_ECHO_OFF, kPin);
    if (c.refusedLogon) {
        logons.push_back({ user, PAM_AUTHINFO_UNAVAIL });
        prompts.push_back(kPinPrompt);
        conversation.answer(PAM_PROMPT_ECHO_OFF, "00000000");
    }
    conversation.answer(PAM_PROMPT_ECHO_OFF, changedPin);
    conversation.answer(PAM_PROMPT_ECHO_ON, "auto");
    conversation.answer(PAM_PROMPT_ECHO_ON, "30");
    const unsigned failuresBefore = tokens.userPinFailures(changedSlot);

    EXPECT_EQ(logonThenChange(logons, changed), PAM_SUCCESS);

    prompts.insert(prompts.end(), { changedPrompt, kTypePrompt, kDaysPrompt });
    EXPECT_EQ(conversation.prompts(), prompts) << "the PIN is asked again";
    EXPECT_EQ(tokens.userPinFailures(changedSlot), failuresBefore) << "no try of the token's PIN spent";
    EXPECT_FALSE(after.authtok.empty()) << "the change went through with the PIN asked";
}

INSTANTIATE_TEST_SUITE_P(
    Handles, ReusedHandleTest,
    ::testing::Values(ReusedHandleCase { "other_user_on_another_token", false, false, true },
                      ReusedHandleCase { "other_user_on_the_same_token", true, false, true },
                      ReusedHandleCase { "same_user_after_a_refused_logon", true, true, false }),
    [](const ::testing::TestParamInfo<ReusedHandleCase>& info) { return std::string(info.param.name); });

struct SwappedTokenCase
{
    const char* name;
    bool sameReader; // the other token goes into the first one's reader
    bool sameSerial; // and shows the first one's serial
};

void PrintTo(const SwappedTokenCase& c, std::ostream* os)
{
    *os << c.name;
}

class SwappedTokenTest : public ChauthtokTest, public ::testing::WithParamInterface<SwappedTokenCase>
{
};

// Between the logon and the change on one handle the user's token is
// pulled and another token holding a profile of the same user is used: the
// PIN kept for the first token is never tried on it (a try of its counter
// spent, or the PIN handed to a token that only shows the first one's
// serial); the PIN is asked again.
TEST_P(SwappedTokenTest, KeptPinIsNeverOfferedToTheSameUsersOtherToken)
{
    const SwappedTokenCase& c = GetParam();
    writeProfile(user, QZ_PASSWORD_TYPE_MANUAL);
    const std::string otherPin = "Ub4-Kw61";
    const TokenSpec other { c.sameSerial ? "0A1B2C3D" : "0C3D4E5F", "Orvane Lumen", "U", otherPin };
    CK_SLOT_ID otherSlot = 0;
    const auto swapTokens = [&] {
        if (c.sameReader) {
            tokens.replace(slot, other);
            otherSlot = slot;
        } else {
            tokens.pull(slot);
            otherSlot = tokens.insert(other);
        }
        writeProfiles(otherSlot, otherPin, { user, localDomain(), kOldPassword, QZ_PASSWORD_TYPE_MANUAL });
    };
    conversation.answer(PAM_PROMPT_ECHO_OFF, kPin);
    conversation.answer(PAM_PROMPT_ECHO_OFF, otherPin);
    conversation.answer(PAM_PROMPT_ECHO_ON, "auto");
    conversation.answer(PAM_PROMPT_ECHO_ON, "30");

    EXPECT_EQ(logonThenChange({ { user, PAM_SUCCESS } }, user, swapTokens), PAM_SUCCESS);

    EXPECT_EQ(conversation.prompts(),
              (std::vector<std::string> { kPinPrompt, "Укажите PIN для U: ", kTypePrompt, kDaysPrompt }))
        << "the PIN is asked again";
    EXPECT_EQ(tokens.userPinFailures(otherSlot), 0U) << "no try of the other token's PIN spent";
    EXPECT_FALSE(after.authtok.empty()) << "the change went through with the PIN asked";
}

INSTANTIATE_TEST_SUITE_P(
    Tokens, SwappedTokenTest,
    ::testing::Values(SwappedTokenCase { "another_token_in_another_reader", false, false },
                      SwappedTokenCase { "another_token_in_the_same_reader", true, false },
                      SwappedTokenCase { "a_token_showing_the_same_serial_in_another_reader", false, true }),
    [](const ::testing::TestParamInfo<SwappedTokenCase>& info) { return std::string(info.param.name); });

struct HostileNameCase
{
    const char* name;
    const char* service;
    std::vector<std::pair<int, std::string>> answers;
    int result;
    std::string user;
    std::string shown; // the name as the log shows it
    bool account;      // an account of that name (useradd allows only some)
};

void PrintTo(const HostileNameCase& c, std::ostream* os)
{
    *os << c.name;
}

class HostileNameTest : public ChauthtokTest, public ::testing::WithParamInterface<HostileNameCase>
{
};

// The user name is the caller's to choose (pam_get_user asks for it): it
// reaches root's log, and the terminal, escaped on every line of the change
// that names it.
TEST_P(HostileNameTest, UserNameReachesTheLogEscaped)
{
    const HostileNameCase& c = GetParam();
    user = c.user;
    if (c.account) {
        ASSERT_EQ(runCommand({ "useradd", "--badname", "-m", "-G", "qz_local_pin,qz_local_pass", user }).status, 0);
    }
    writeProfile(user, QZ_PASSWORD_TYPE_MANUAL);
    service = c.service;
    for (const auto& answer : c.answers) {
        conversation.answer(answer.first, answer.second);
    }

    EXPECT_EQ(chauthtok(0), c.result);

    EXPECT_TRUE(log.containsFragment(c.shown)) << "the name is still shown";
    std::vector<std::string> texts;
    for (const PamLogRecord& record : log.records()) {
        texts.push_back(record.text);
    }
    for (const ConversationMessage& message : conversation.messages()) {
        texts.push_back(message.text); // the terminal of whoever runs the change
    }
    for (const std::string& text : texts) {
        EXPECT_EQ(text.find_first_of("\n\r\x1b"), std::string::npos) << text;
        EXPECT_EQ(text.find("\u2028"), std::string::npos) << text;
        EXPECT_EQ(text.find("\u2029"), std::string::npos) << text;
    }
}

const char kPlantedLines[] = "dvx\nroot: session opened\r\x1b[2K\u2028root: su\u2029ok";
const char kPlantedLinesShown[] = "dvx\\x0aroot: session opened\\x0d\\x1b[2K\\xe2\\x80\\xa8root: su\\xe2\\x80\\xa9ok";
const std::vector<std::pair<int, std::string>> kRootAnswers = { { PAM_PROMPT_ECHO_OFF, kPin },
                                                                 { PAM_PROMPT_ECHO_ON, "auto" },
                                                                 { PAM_PROMPT_ECHO_ON, "30" } };

INSTANTIATE_TEST_SUITE_P(
    Services, HostileNameTest,
    ::testing::Values(
        HostileNameCase { "batch_tool", "chpasswd", {}, PAM_PERM_DENIED, kPlantedLines, kPlantedLinesShown, false },
        HostileNameCase { "change_as_root_without_account", ModuleHarness::kService, kRootAnswers, PAM_SERVICE_ERR,
                          kPlantedLines, kPlantedLinesShown, false },
        // The separators are all an account name may carry of these.
        HostileNameCase { "change_as_root", ModuleHarness::kService, kRootAnswers, PAM_SUCCESS,
                          "dvh\u2028root\u2029ok", "dvh\\xe2\\x80\\xa8root\\xe2\\x80\\xa9ok", true }),
    [](const ::testing::TestParamInfo<HostileNameCase>& info) { return std::string(info.param.name); });

TEST_F(ChauthtokTest, UserWithoutExpiryChangesOnlyTheDate)
{
    writeProfile(user, QZ_PASSWORD_TYPE_AUTO);
    const std::string shadow = readFile("/etc/shadow");
    const std::string group = readFile("/etc/group");
    conversation.answer(PAM_PROMPT_ECHO_OFF, kPin);
    int rc = PAM_SYSTEM_ERR;
    {
        const RealUid asUser(kNonRootUid);
        rc = chauthtok(0);
    }
    ASSERT_EQ(rc, PAM_SUCCESS);

    EXPECT_EQ(conversation.prompts(), std::vector<std::string> { kPinPrompt });
    const StoredProfile profile = stored();
    EXPECT_EQ(profile.password, kOldPassword);
    EXPECT_EQ(profile.type, QZ_PASSWORD_TYPE_AUTO);
    expectToday(profile.modified);
    EXPECT_TRUE(after.hasAuthtok);
    EXPECT_EQ(after.authtok, "") << "nothing new for the next module";
    EXPECT_EQ(after.oldAuthtok, kOldPassword);
    EXPECT_EQ(readFile("/etc/shadow"), shadow);
    EXPECT_EQ(readFile("/etc/group"), group);
}

struct ExpiredCase
{
    const char* name;
    bool root;
};

void PrintTo(const ExpiredCase& c, std::ostream* os)
{
    *os << c.name;
}

class ExpiredTest : public ChauthtokTest, public ::testing::WithParamInterface<ExpiredCase>
{
protected:
    int run()
    {
        if (GetParam().root) {
            return chauthtok(PAM_CHANGE_EXPIRED_AUTHTOK);
        }
        const RealUid asUser(kNonRootUid);
        return chauthtok(PAM_CHANGE_EXPIRED_AUTHTOK);
    }
};

TEST_P(ExpiredTest, GeneratedPasswordIsReplaced)
{
    writeProfile(user, QZ_PASSWORD_TYPE_AUTO);
    conversation.answer(PAM_PROMPT_ECHO_OFF, kPin);

    ASSERT_EQ(run(), PAM_SUCCESS);

    EXPECT_EQ(conversation.prompts(), std::vector<std::string> { kPinPrompt });
    const std::vector<std::string> infos = conversation.textsOf(PAM_TEXT_INFO);
    EXPECT_NE(std::find(infos.begin(), infos.end(), "Пароль был автоматически изменен"), infos.end());
    const StoredProfile profile = stored();
    EXPECT_EQ(profile.password.size(), 63U);
    EXPECT_TRUE(QZAuthNoPKI::checkComplexity(SecretString(profile.password.c_str())));
    EXPECT_EQ(profile.type, QZ_PASSWORD_TYPE_AUTO);
    EXPECT_EQ(after.authtok, profile.password);
    EXPECT_EQ(after.oldAuthtok, kOldPassword);
}

TEST_P(ExpiredTest, TypedPasswordIsAskedUntilAcceptable)
{
    writeProfile(user, QZ_PASSWORD_TYPE_MANUAL);
    conversation.answer(PAM_PROMPT_ECHO_OFF, kPin);
    conversation.answer(PAM_PROMPT_ECHO_OFF, kOldPassword);
    conversation.answer(PAM_PROMPT_ECHO_OFF, "Fresh-Pass-77");

    ASSERT_EQ(run(), PAM_SUCCESS);

    EXPECT_EQ(conversation.prompts(), (std::vector<std::string> { kPinPrompt, kNewPrompt, kNewPrompt }));
    EXPECT_EQ(conversation.textsOf(PAM_ERROR_MSG),
              std::vector<std::string> { "Новый пароль не должен совпадать с предыдущим" });
    EXPECT_EQ(stored().password, "Fresh-Pass-77");
    EXPECT_EQ(after.authtok, "Fresh-Pass-77");
    EXPECT_EQ(after.oldAuthtok, kOldPassword);
}

TEST_P(ExpiredTest, ThreeUnacceptableAnswersChangeNothing)
{
    writeProfile(user, QZ_PASSWORD_TYPE_MANUAL);
    conversation.answer(PAM_PROMPT_ECHO_OFF, kPin);
    for (const char* answer : { kOldPassword, "", "Account-Pass" }) {
        conversation.answer(PAM_PROMPT_ECHO_OFF, answer);
    }

    EXPECT_EQ(run(), PAM_SERVICE_ERR);

    EXPECT_EQ(conversation.textsOf(PAM_ERROR_MSG),
              (std::vector<std::string> { "Новый пароль не должен совпадать с предыдущим", "Пароль не должен быть пустым",
                                          "Новый пароль не должен быть частью предыдущего" }));
    EXPECT_TRUE(log.contains(LOG_ERR, "Ошибка ввода пароля"));
    EXPECT_EQ(stored().password, kOldPassword);
    EXPECT_FALSE(after.hasAuthtok) << "the PIN of the first phase is not left for the next module";
}

// A token whose memory is full cannot take the kept copy of the previous
// password: the change goes on without that safety net (the log says so),
// so an expired password never locks the user out for want of it.
TEST_P(ExpiredTest, FullTokenTakesTheChangeWithoutTheKeptCopy)
{
    writeProfile(user, QZ_PASSWORD_TYPE_MANUAL);
    tokens.ctl({ "fill-memory", "--slot-id", std::to_string(slot) });
    const std::string same = "New-Account-Pass-2"; // as long as the old one: the value does not grow
    ASSERT_EQ(same.size(), std::string(kOldPassword).size());
    conversation.answer(PAM_PROMPT_ECHO_OFF, kPin);
    conversation.answer(PAM_PROMPT_ECHO_OFF, same);

    ASSERT_EQ(run(), PAM_SUCCESS);

    EXPECT_EQ(stored().password, same);
    EXPECT_EQ(after.authtok, same);
    EXPECT_TRUE(log.containsFragment("Электронный ключ не принял копию прежнего пароля"));
    EXPECT_EQ(tokens.ctl({ "dump" }).find(kKeptCopyApplication), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Callers, ExpiredTest, ::testing::Values(ExpiredCase { "root", true }, ExpiredCase { "user", false }),
                         [](const ::testing::TestParamInfo<ExpiredCase>& info) { return std::string(info.param.name); });

struct MissingCase
{
    const char* name;
    std::vector<std::string> args;
    const char* message;
};

void PrintTo(const MissingCase& c, std::ostream* os)
{
    *os << c.name;
}

class MissingProfileTest : public ChauthtokTest, public ::testing::WithParamInterface<MissingCase>
{
};

TEST_P(MissingProfileTest, TellsTheStackToGoOnWithoutAskingThePin)
{
    EXPECT_EQ(chauthtok(0, GetParam().args), PAM_TRY_AGAIN);
    EXPECT_TRUE(conversation.prompts().empty());
    EXPECT_EQ(conversation.textsOf(PAM_ERROR_MSG), std::vector<std::string> { GetParam().message });
}

INSTANTIATE_TEST_SUITE_P(
    Search, MissingProfileTest,
    ::testing::Values(
        MissingCase { "any_token", {},
                      "Электронный ключ с профилем не найден. Для смены пароля на профиле обязательно нужен электронный ключ." },
        MissingCase { "named_token_absent", { "applet=FFFF0000:Lumen" },
                      "Электронный ключ не найден. Для смены пароля на профиле обязательно нужен электронный ключ." },
        MissingCase { "named_token_without_profile", { "applet=0A1B2C3D" },
                      "Электронный ключ с профилем не найден. Для смены пароля на профиле обязательно нужен электронный ключ." }),
    [](const ::testing::TestParamInfo<MissingCase>& info) { return std::string(info.param.name); });

struct RefusalCase
{
    const char* name;
    std::vector<std::pair<int, std::string>> answers;
    const char* userMessage; // nullptr: none expected
    const char* logLine;
    bool profileOnlyUser = false; // the user has no account, hence no shadow line
};

void PrintTo(const RefusalCase& c, std::ostream* os)
{
    *os << c.name;
}

class RefusalTest : public ChauthtokTest, public ::testing::WithParamInterface<RefusalCase>
{
};

TEST_P(RefusalTest, LeavesFilesTokenAndAuthtokAlone)
{
    const RefusalCase& c = GetParam();
    if (c.profileOnlyUser) {
        user = addUser({}, true);
    }
    writeProfile(user, QZ_PASSWORD_TYPE_MANUAL);
    const std::string shadow = readFile("/etc/shadow");
    const std::string group = readFile("/etc/group");
    for (const auto& answer : c.answers) {
        conversation.answer(answer.first, answer.second);
    }

    EXPECT_EQ(chauthtok(0), PAM_SERVICE_ERR);

    if (c.userMessage != nullptr) {
        const std::vector<std::string> errors = conversation.textsOf(PAM_ERROR_MSG);
        EXPECT_NE(std::find(errors.begin(), errors.end(), c.userMessage), errors.end()) << c.userMessage;
    }
    EXPECT_TRUE(log.containsFragment(c.logLine)) << c.logLine;
    EXPECT_EQ(readFile("/etc/shadow"), shadow);
    EXPECT_EQ(readFile("/etc/group"), group);
    EXPECT_EQ(stored().password, kOldPassword);
    EXPECT_FALSE(after.hasAuthtok && after.authtok == kPin) << "the PIN never reaches the next module";
}

const int kOff = PAM_PROMPT_ECHO_OFF;
const int kOn = PAM_PROMPT_ECHO_ON;

INSTANTIATE_TEST_SUITE_P(
    Root, RefusalTest,
    ::testing::Values(
        RefusalCase { "wrong_pin", { { kOff, "00000000" } }, nullptr, "[Error] Неправильно введен PIN-код пользователя!" },
        RefusalCase { "no_pin_answer", {}, nullptr, "[Error] Can't find PIN !" },
        RefusalCase { "weak_typed_password",
                      { { kOff, kPin }, { kOn, "manual" }, { kOff, "Short1A" }, { kOn, "30" } },
                      "Complexity of the password is not enough!", "[Error] Пароль не удовлетворяет требованиям безопасности!" },
        RefusalCase { "typed_password_without_digit",
                      { { kOff, kPin }, { kOn, "m" }, { kOff, "NoDigitsHere" }, { kOn, "30" } },
                      "Complexity of the password is not enough!", "Пароль не удовлетворяет требованиям безопасности!" },
        RefusalCase { "empty_typed_password", { { kOff, kPin }, { kOn, "manual" }, { kOff, "" }, { kOn, "30" } },
                      "Пароль не должен быть пустым", "Новый пароль пуст" },
        RefusalCase { "three_unknown_types", { { kOff, kPin }, { kOn, "x" }, { kOn, "automatic" }, { kOn, "" } },
                      "Некорректный тип пароля", "Ошибка определения типа пароля" },
        RefusalCase { "three_bad_day_answers",
                      { { kOff, kPin }, { kOn, "auto" }, { kOn, "never" }, { kOn, "" }, { kOn, "x1" } },
                      "Некорректный период смены пароля", "Ошибка определения количества дней до смены пароля" },
        RefusalCase { "no_shadow_line", { { kOff, kPin }, { kOn, "auto" }, { kOn, "30" } },
                      "Не удалось изменить срок действия пароля", "Не удалось найти пользователя", true }),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// A network account has no shadow line to settle a kept copy against: the
// copy goes once a logon with the token's new password has been accepted
// by the whole stack, which the account stack proves (the host runs it only
// after an accepted authentication), and not before: setcred runs whatever
// the stack decided.
TEST_F(ChauthtokTest, NetworkAccountsKeptCopyGoesAfterTheNextAcceptedLogon)
{
    ASSERT_NO_FATAL_FAILURE(keepNetworkCopy());
    PamTransaction pam(dir, "dv-net-logon", user, conversation);
    conversation.answer(PAM_PROMPT_ECHO_OFF, kPin);
    ASSERT_EQ(pam.authenticate(), PAM_SUCCESS);
    EXPECT_EQ(conversation.probeReports().back().authtok, "Fresh-Pass-77");
    EXPECT_NE(tokens.ctl({ "dump" }).find(kKeptCopyApplication), std::string::npos)
        << "kept while the account's own module has not yet taken the password";

    EXPECT_EQ(pam.setcred(), PAM_SUCCESS);
    EXPECT_NE(tokens.ctl({ "dump" }).find(kKeptCopyApplication), std::string::npos)
        << "setcred cannot see whether the stack accepted the password";

    EXPECT_EQ(pam.acctMgmt(), PAM_SUCCESS);

    EXPECT_EQ(tokens.ctl({ "dump" }).find(kKeptCopyApplication), std::string::npos);
    EXPECT_TRUE(log.containsFragment("сохраненная копия прежнего пароля удалена"));
}

struct UnprovenCase
{
    const char* name;
    bool directoryRefuses;
    bool accountLine;
};

void PrintTo(const UnprovenCase& c, std::ostream* os)
{
    *os << c.name;
}

class UnprovenLogonTest : public ChauthtokTest, public ::testing::WithParamInterface<UnprovenCase>
{
};

// The copy is what a cut change needs to recover: it stays whenever nothing
// proves the account took the token's new password. The directory refusing
// it after this module handed it on (the account still on the old one), or
// a stored stack that has no account line of this module, where only the
// next change replaces the copy. The host calls everything it may.
TEST_P(UnprovenLogonTest, KeepsTheCopy)
{
    const UnprovenCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(keepNetworkCopy({ c.directoryRefuses, c.accountLine }));
    PamTransaction pam(dir, "dv-net-logon", user, conversation);
    conversation.answer(PAM_PROMPT_ECHO_OFF, kPin);

    EXPECT_EQ(pam.authenticate(), c.directoryRefuses ? PAM_AUTH_ERR : PAM_SUCCESS);
    EXPECT_EQ(conversation.probeReports().back().authtok, "Fresh-Pass-77") << "this module handed the password on";
    pam.setcred();
    if (!c.directoryRefuses) {
        EXPECT_EQ(pam.acctMgmt(), PAM_SUCCESS) << "the stored stack works as before";
    }

    EXPECT_NE(tokens.ctl({ "dump" }).find(kKeptCopyApplication), std::string::npos);
    EXPECT_FALSE(log.containsFragment("сохраненная копия прежнего пароля удалена"));
}

INSTANTIATE_TEST_SUITE_P(Stacks, UnprovenLogonTest,
                         ::testing::Values(UnprovenCase { "directory_refuses_the_new_password", true, true },
                                           UnprovenCase { "stack_without_the_account_line", false, false }),
                         [](const ::testing::TestParamInfo<UnprovenCase>& info) { return std::string(info.param.name); });

// A host may try again on the same handle and call setcred after every try
// (a screen locker that tidies up each time): once this module has refused
// the latest try, an earlier success on the handle no longer counts, and
// setcred leaves the copy.
TEST_F(ChauthtokTest, NetworkAccountsKeptCopyStaysAfterARefusedLogon)
{
    ASSERT_NO_FATAL_FAILURE(keepNetworkCopy());
    PamTransaction pam(dir, "dv-net-logon", user, conversation);
    conversation.answer(PAM_PROMPT_ECHO_OFF, kPin);
    ASSERT_EQ(pam.authenticate(), PAM_SUCCESS);
    conversation.answer(PAM_PROMPT_ECHO_OFF, "Wrong-Pin-1");
    ASSERT_EQ(pam.authenticate(), PAM_AUTHINFO_UNAVAIL);

    // libpam calls the module's setcred, and answers for the stack with the
    // refusal.
    EXPECT_NE(pam.setcred(), PAM_SUCCESS);

    EXPECT_NE(tokens.ctl({ "dump" }).find(kKeptCopyApplication), std::string::npos)
        << "removed by setcred after a refused logon";
    EXPECT_FALSE(log.containsFragment("сохраненная копия прежнего пароля удалена"));
}

TEST_F(ChauthtokTest, FailedRandomDrawFailsTheChange)
{
    writeProfile(user, QZ_PASSWORD_TYPE_MANUAL);
    const std::string shadow = readFile("/etc/shadow");
    const std::string group = readFile("/etc/group");
    conversation.answer(PAM_PROMPT_ECHO_OFF, kPin);
    conversation.answer(PAM_PROMPT_ECHO_ON, "auto");
    conversation.answer(PAM_PROMPT_ECHO_ON, "30");
    g_failRandom = true;
    const int rc = chauthtok(0);
    g_failRandom = false;

    EXPECT_EQ(rc, PAM_SERVICE_ERR);
    EXPECT_TRUE(log.containsFragment("Не удалось получить случайное число"));
    EXPECT_EQ(readFile("/etc/shadow"), shadow);
    EXPECT_EQ(readFile("/etc/group"), group);
    EXPECT_EQ(stored().password, kOldPassword);
    EXPECT_FALSE(after.hasAuthtok);
}

} // namespace

int main(int argc, char** argv)
{
    requireSandbox();
    ::testing::InitGoogleTest(&argc, argv);
    if (runCommand({ DV_POLICY_GROUPS_SCRIPT }).status != 0) {
        std::fprintf(stderr, "creating the policy groups failed\n");
        return 1;
    }
    return RUN_ALL_TESTS();
}
