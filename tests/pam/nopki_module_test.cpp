// The no-PKI logon module through the real libpam, against the stand-in
// token library.

#include "host_token_login.h"
#include "nopki_bench.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <syslog.h>

namespace {

// The first test searches the log for this text, so it must be something that no ordinary log line
// contains; a PIN such as 1 would match harmless lines.
const char kPin[] = "Pq7-Zx93";
const char kPassword[] = "Account-Pass-1";
// Compared whole with what the user is shown. The log line for the same refusal has "[Error] " in
// front, so the two texts are spelled out separately.
const char kWrongPinMessage[] = "Неправильно введен PIN-код пользователя!";

// Adds nothing to the bench but a suite name. GoogleTest builds a new fixture object for each
// test; the parameterised suites below derive from the bench directly because they also need
// WithParamInterface.
class NoPkiModuleTest : public NoPkiBench
{
};

TEST_F(NoPkiModuleTest, PromptedPinHandsTheStoredPasswordOn)
{
    // The four fields are serial number, model, label and user PIN. The applet tests below select
    // by the first two, and the label turns up in the prompt.
    const CK_SLOT_ID slot = tokens.insert({ "0A1B2C3D", "Orvane Lumen", "Ivanov token", kPin });
    writeProfiles(slot, kPin, { "ivanov", localDomain(), kPassword });
    // Queued before the logon, because authenticate() runs the whole conversation before it
    // returns.
    conversation.answer(PAM_PROMPT_ECHO_OFF, kPin);

    EXPECT_EQ(authenticate("ivanov"), PAM_SUCCESS);

    // Comparing the whole list also proves that the PIN was asked for exactly once.
    EXPECT_EQ(conversation.prompts(), std::vector<std::string> { "Укажите PIN для Ivanov token: " });
    // The report shows the PAM state left behind by the module: authtok must hold the account
    // password, while the PIN travels on as separate data.
    const dvprobe::ProbeReport& after = reportAfter();
    EXPECT_EQ(after.authtok, kPassword);
    EXPECT_TRUE(after.hasPin);
    EXPECT_EQ(after.pin, kPin);
    EXPECT_FALSE(log.containsFragment(kPin)) << "the PIN must never be logged";
    EXPECT_FALSE(log.containsFragment(kPassword)) << "the password must never be logged";
    // The expected line is built from the current environment, so the test holds whether or not
    // the variable is set. The null check is needed because a std::string must not be made from a
    // null pointer.
    const char* libraryLog = std::getenv("QZPKCS11_LOG");
    EXPECT_TRUE(log.contains(LOG_DEBUG, std::string("[DEBUG] QZPKCS11_LOG = ") + (libraryLog ? libraryLog : "(null)")));
}

// Through a set-user-ID program the caller owns the environment: the
// library's log variable reaches root's log escaped and cut short, so no one
// can write lines of their own there.
TEST_F(NoPkiModuleTest, CallersLibraryLogVariableIsEscapedAndBounded)
{
    const char* previous = std::getenv("QZPKCS11_LOG");
    // The value is copied because setenv may invalidate the pointer that getenv returned. After
    // that, previous serves only to tell "was set" from "was not set".
    const std::string saved = previous != nullptr ? previous : "";
    // The line and paragraph separators break the line in log viewers.
    const std::string lines = "/tmp/x\nroot: session opened\r\x1b[2K\u2028root: su\u2029ok";
    const std::string planted = lines + std::string(400, 'A');
    ASSERT_EQ(setenv("QZPKCS11_LOG", planted.c_str(), 1), 0);

    // No token is inserted and the result is not checked: the variable is logged whatever becomes
    // of the logon.
    authenticate("ivanov");

    // The environment belongs to the whole process, so it is put back at once. A variable that was
    // unset is unset again, not made empty, because the first test expects "(null)" for it.
    previous != nullptr ? setenv("QZPKCS11_LOG", saved.c_str(), 1) : unsetenv("QZPKCS11_LOG");
    // Each byte of a multibyte separator is escaped by itself, so U+2028 becomes the three groups
    // e2, 80 and a8. The doubled backslashes stand for literal ones in the log.
    const std::string shown = "/tmp/x\\x0aroot: session opened\\x0d\\x1b[2K\\xe2\\x80\\xa8root: su\\xe2\\x80\\xa9ok";
    // The limit of 256 counts raw bytes before escaping. The text in lines takes 48 of them, each
    // separator counting three, so 208 of the 400 letters remain and "..." marks the cut.
    EXPECT_TRUE(log.contains(LOG_DEBUG, "[DEBUG] QZPKCS11_LOG = " + shown + std::string(256 - lines.size(), 'A') + "..."));
    for (const PamLogRecord& record : log.records()) {
        EXPECT_EQ(record.text.find_first_of("\n\r\x1b"), std::string::npos) << record.text;
        // The separators need find() for the whole sequence. With find_first_of any one of their
        // bytes would match, and 0x80 is also the second byte of the Cyrillic letter р (d1 80) in
        // ordinary messages.
        EXPECT_EQ(record.text.find("\u2028"), std::string::npos) << record.text;
        EXPECT_EQ(record.text.find("\u2029"), std::string::npos) << record.text;
    }
}

// The token's label is the token's to choose: it reaches the user's
// terminal escaped, so a token can neither start lines of its own there nor
// send control codes.
TEST_F(NoPkiModuleTest, TokenLabelReachesThePromptEscaped)
{
    // The label mixes a line feed, a clear-screen sequence, a set-title sequence ended by BEL, and
    // c2 9b, the UTF-8 form of the one-character control sequence introducer U+009B.
    const CK_SLOT_ID slot = tokens.insert({ "0A1B2C3D", "Orvane Lumen", "Iv\nroot# \x1b[2J\x1b]0;x\x07\xc2\x9b", kPin });
    writeProfiles(slot, kPin, { "ivanov", localDomain(), kPassword });
    conversation.answer(PAM_PROMPT_ECHO_OFF, kPin);

    EXPECT_EQ(authenticate("ivanov"), PAM_SUCCESS);

    // Printable parts of the sequences, such as [2J, stay as they are; replacing the control bytes
    // is enough to make them plain text.
    EXPECT_EQ(conversation.prompts(),
              std::vector<std::string> { "Укажите PIN для Iv\\x0aroot# \\x1b[2J\\x1b]0;x\\x07\\xc2\\x9b: " });
}

// A host process that is logged in to the token itself: the token answers
// "already logged in" without a look at the PIN, so no PIN can be checked.
// The logon is refused, right PIN or wrong, says why in the log, and leaves
// the host's login as it was.
struct HostLoginCase
{
    // Becomes the last part of the test's name, so it must be unique in the suite and made of
    // letters, digits and underscores.
    const char* name;
    const char* pin;
};

// GoogleTest finds this function by argument-dependent lookup, so it has to stay in the namespace
// of the struct. Without it a failure would show the raw bytes of the two pointers.
void PrintTo(const HostLoginCase& c, std::ostream* os)
{
    *os << c.name;
}

class NoPkiHostLoginTest : public NoPkiBench, public ::testing::WithParamInterface<HostLoginCase>
{
};

TEST_P(NoPkiHostLoginTest, LogonWhosePinCannotBeCheckedIsRefused)
{
    const CK_SLOT_ID slot = tokens.insert({ "0A1B2C3D", "Orvane Lumen", "T", kPin });
    writeProfiles(slot, kPin, { "ivanov", localDomain(), kPassword });
    // Logs the test process in before the module runs, so that the module meets an existing login.
    // The named object lives until the end of the test, where it is asked whether that login still
    // stands.
    const HostTokenLogin host(slot, kPin);
    conversation.answer(PAM_PROMPT_ECHO_OFF, GetParam().pin);

    // Both rows expect the same code; a success for RightPin would mean that an unchecked PIN had
    // been accepted.
    EXPECT_EQ(authenticate("ivanov"), PAM_AUTHINFO_UNAVAIL);

    EXPECT_FALSE(reportAfter().hasAuthtok) << "no password reaches the next module";
    EXPECT_FALSE(reportAfter().hasPin);
    EXPECT_TRUE(log.containsFragment("уже авторизован этим процессом: PIN-код не может быть проверен"));
    EXPECT_TRUE(host.loggedIn()) << "the host's login is not the module's to end";
}

// The lambda supplies the name suffix, giving for example
// Pins/NoPkiHostLoginTest.LogonWhosePinCannotBeCheckedIsRefused/WrongPin.
INSTANTIATE_TEST_SUITE_P(Pins, NoPkiHostLoginTest,
                         ::testing::Values(HostLoginCase { "WrongPin", "00000000" }, HostLoginCase { "RightPin", kPin }),
                         [](const ::testing::TestParamInfo<HostLoginCase>& info) { return std::string(info.param.name); });

// PAM_SILENT: the question still goes, the message about the wrong PIN
// does not.
TEST_F(NoPkiModuleTest, SilentCallShowsNoMessage)
{
    const CK_SLOT_ID slot = tokens.insert({ "0A1B2C3D", "Orvane Lumen", "T", kPin });
    writeProfiles(slot, kPin, { "ivanov", localDomain(), kPassword });
    // The loop below drives PamTransaction itself in order to pass flags, so the service has to be
    // written first.
    writeService({});
    // The cast gives both list elements the type int; PAM_SILENT is an unsigned constant in
    // Linux-PAM, and a braced list of mixed types cannot be deduced.
    for (const int flags : { 0, static_cast<int>(PAM_SILENT) }) {
        // A conversation of its own for each pass keeps the first pass's prompts and messages out
        // of the second pass's comparison.
        ScriptedConversation silent;
        silent.answer(PAM_PROMPT_ECHO_OFF, "00000000");
        PamTransaction pam(dir, kService, "ivanov", silent);

        EXPECT_NE(pam.authenticate(flags), PAM_SUCCESS);

        EXPECT_EQ(silent.prompts(), std::vector<std::string> { "Укажите PIN для T: " }) << flags;
        // The pass with flags 0 is the control: it shows that this wrong PIN does produce the
        // message, so its absence in the other pass is due to PAM_SILENT.
        EXPECT_EQ(silent.textsOf(PAM_ERROR_MSG),
                  flags == PAM_SILENT ? std::vector<std::string>() : std::vector<std::string> { kWrongPinMessage })
            << flags;
    }
}

TEST_F(NoPkiModuleTest, PinFromAnEarlierModuleIsUsedWithoutPrompt)
{
    const CK_SLOT_ID slot = tokens.insert({ "0A1B2C3D", "Orvane Lumen", "T", kPin });
    writeProfiles(slot, kPin, { "ivanov", localDomain(), kPassword });

    // An earlier transaction step left a PIN in the PAM data: it is replaced.
    EXPECT_EQ(authenticate("ivanov", {}, std::string("pin=stale authtok=") + kPin), PAM_SUCCESS);

    // No answer was queued either, so the PIN can have come only from the authtok planted before
    // the module ran.
    EXPECT_TRUE(conversation.prompts().empty());
    EXPECT_EQ(reportAfter().authtok, kPassword) << "the item holds the password now, not the PIN";
    EXPECT_EQ(reportAfter().pin, kPin);
}

TEST_F(NoPkiModuleTest, UserWithDomainIsSearchedByName)
{
    const CK_SLOT_ID slot = tokens.insert({ "0A1B2C3D", "Orvane Lumen", "T", kPin });
    writeProfiles(slot, kPin, { "ivanov", localDomain(), kPassword });
    conversation.answer(PAM_PROMPT_ECHO_OFF, kPin);

    // The profile is stored for plain ivanov in the local domain. The logon can succeed only if
    // the part from @ on is cut off and not held against the profile's domain.
    EXPECT_EQ(authenticate("ivanov@corp.example", { "debug" }), PAM_SUCCESS);
    const std::vector<std::string> errors = conversation.textsOf(PAM_ERROR_MSG);
    // Searched for in the list, not compared with it, so that other messages sent under the debug
    // option do not matter. This notice goes out as PAM_ERROR_MSG although nothing failed.
    EXPECT_NE(std::find(errors.begin(), errors.end(), "Пользователь ivanov@corp.example получен!"), errors.end());
}

struct RefusalCase
{
    // Besides naming the test, this text is compared with "wrong_pin" when PIN failures are
    // counted, so renaming that row changes the expected count.
    const char* name;
    const char* answer; // nullptr: the conversation gives no answer at all
    int expected;
    const char* userMessage; // nullptr: none
    const char* logLine;
};

class NoPkiRefusalTest : public NoPkiBench, public ::testing::WithParamInterface<RefusalCase>
{
};

TEST_P(NoPkiRefusalTest, RefusesAndKeepsNothing)
{
    const RefusalCase& c = GetParam();
    const CK_SLOT_ID slot = tokens.insert({ "0A1B2C3D", "Orvane Lumen", "T", kPin });
    writeProfiles(slot, kPin, { "ivanov", localDomain(), kPassword });
    // An empty string is still queued as an answer; nullptr leaves the queue empty. The two cases
    // lead to different log lines.
    if (c.answer != nullptr) {
        conversation.answer(PAM_PROMPT_ECHO_OFF, c.answer);
    }

    EXPECT_EQ(authenticate("ivanov"), c.expected);

    const std::vector<std::string> errors = conversation.textsOf(PAM_ERROR_MSG);
    if (c.userMessage != nullptr) {
        EXPECT_EQ(errors, std::vector<std::string> { c.userMessage });
    } else {
        EXPECT_TRUE(errors.empty());
    }
    EXPECT_TRUE(log.contains(LOG_ERR, c.logLine)) << c.logLine;
    EXPECT_FALSE(reportAfter().hasAuthtok);
    EXPECT_FALSE(reportAfter().hasPin);
    // The wrong PIN costs one failed try on the token. An empty or absent answer must cost none,
    // as it would otherwise bring the user nearer to a locked PIN.
    EXPECT_EQ(tokens.userPinFailures(slot), std::string(c.name) == "wrong_pin" ? 1u : 0u)
        << "C_Login is called only with a PIN";
}

// All three rows return the same code. Only the wrong PIN is explained to the user; the other two
// can be told apart by their log lines alone.
INSTANTIATE_TEST_SUITE_P(
    Pins, NoPkiRefusalTest,
    ::testing::Values(
        RefusalCase { "wrong_pin", "87654321", PAM_AUTHINFO_UNAVAIL, kWrongPinMessage,
                      "[Error] Неправильно введен PIN-код пользователя!" },
        RefusalCase { "empty_pin", "", PAM_AUTHINFO_UNAVAIL, nullptr, "[Error] PIN-код не задан!" },
        RefusalCase { "no_answer", nullptr, PAM_AUTHINFO_UNAVAIL, nullptr,
                      "[Error] Не получен ответ на запрос PIN-кода" }),
    [](const auto& info) { return std::string(info.param.name); });

// The logons build on each other: first no token, then one with unsuitable profiles, then applet
// arguments that name a missing and a present token. The prompt check at the end covers them all.
TEST_F(NoPkiModuleTest, NotForThisUserWithoutAsking)
{
    // No token at all.
    EXPECT_EQ(authenticate("ivanov"), kModuleIgnored);
    EXPECT_TRUE(log.contains(LOG_WARNING, "Профиль ivanov@" + upperHost() + " не был найден ни на одном электронном ключе"));

    // A token without this user's profile; other users' and other hosts' profiles.
    const CK_SLOT_ID slot = tokens.insert({ "0A1B2C3D", "Orvane Lumen", "T", kPin });
    // Each profile misses in one respect: another user, another host, and a name that differs only
    // in the case of its first letter.
    writeProfiles(slot, kPin, { "petrov", localDomain(), kPassword });
    writeProfiles(slot, kPin, { "ivanov", "OTHER-HOST", kPassword });
    writeProfiles(slot, kPin, { "Ivanov", localDomain(), kPassword });
    EXPECT_EQ(authenticate("ivanov"), kModuleIgnored);

    // An applet argument naming a token that is not there.
    EXPECT_EQ(authenticate("ivanov", { "applet=FFFFFFFF" }), kModuleIgnored);
    // An argument without a colon is taken as a serial number alone, which is why the applet in
    // the message is empty.
    EXPECT_TRUE(log.contains(LOG_WARNING, "Электронный ключ с серийным номером 'FFFFFFFF' и апплетом '' не найден!"));

    // The named token is there, the profile is not.
    EXPECT_EQ(authenticate("ivanov", { "applet=0A1B2C3D:Lumen" }), kModuleIgnored);
    EXPECT_TRUE(log.contains(LOG_ERR, "[Warning] Не удалось найти профиль ivanov@" + upperHost()));

    EXPECT_TRUE(conversation.prompts().empty());
}

TEST_F(NoPkiModuleTest, AppletOfAnUnknownModelIsRefused)
{
    // The argument ":WebKey" has an empty serial, so the token is picked by model. It is found but
    // not supported, and that is a refusal, unlike the ignored result for a token that is absent.
    tokens.insert({ "0A1B2C3D", "Orvane WebKey", "T", kPin });
    EXPECT_EQ(authenticate("ivanov", { "applet=:WebKey" }), PAM_AUTHINFO_UNAVAIL);
    EXPECT_EQ(conversation.textsOf(PAM_ERROR_MSG), std::vector<std::string> { "Неподдерживаемый тип электронного ключа!" });
    EXPECT_TRUE(log.contains(LOG_ERR, "Ошибка определение типа электронного ключа по модели 'Orvane WebKey'"));
    EXPECT_TRUE(conversation.prompts().empty());
}

TEST_F(NoPkiModuleTest, SecondTokenHoldsTheProfile)
{
    // The first token has no profile and another PIN. Only one answer is queued, so the logon must
    // pick the second token before it asks.
    tokens.insert({ "11111111", "Orvane Lumen", "First", "11111111" });
    const CK_SLOT_ID second = tokens.insert({ "22222222", "Orvane GOST 2.0", "Second", kPin });
    writeProfiles(second, kPin, { "ivanov", localDomain(), kPassword });
    conversation.answer(PAM_PROMPT_ECHO_OFF, kPin);

    EXPECT_EQ(authenticate("ivanov"), PAM_SUCCESS);
    EXPECT_EQ(conversation.prompts(), std::vector<std::string> { "Укажите PIN для Second: " });
    EXPECT_EQ(reportAfter().authtok, kPassword);
}

TEST_F(NoPkiModuleTest, AppletChoosesAmongTokens)
{
    const CK_SLOT_ID first = tokens.insert({ "11111111", "Orvane Lumen", "First", kPin });
    const CK_SLOT_ID second = tokens.insert({ "22222222", "Orvane GOST 2.0", "Second", kPin });
    // Both tokens hold a matching profile, and the differing passwords show which one was read.
    writeProfiles(first, kPin, { "ivanov", localDomain(), "first-password" });
    writeProfiles(second, kPin, { "ivanov", localDomain(), "second-password" });
    conversation.answer(PAM_PROMPT_ECHO_OFF, kPin);

    // The serial stands before the colon and the short model name after it; Gost2 selects the
    // model "Orvane GOST 2.0".
    EXPECT_EQ(authenticate("ivanov", { "applet=22222222:Gost2" }), PAM_SUCCESS);
    EXPECT_EQ(reportAfter().authtok, "second-password");
}

TEST_F(NoPkiModuleTest, BrokenProfileDoesNotHideTheGoodOnes)
{
    const CK_SLOT_ID slot = tokens.insert({ "0A1B2C3D", "Orvane Lumen", "T", kPin });
    writeProfiles(slot, kPin, { "no-user", localDomain(), "x" });
    writeProfiles(slot, kPin, { "no-domain", localDomain(), "y" });
    writeProfiles(slot, kPin, { "ivanov", localDomain(), kPassword });
    // blankAttribute picks the profile by its user name, so all profiles are written whole first,
    // each under a name of its own. The two broken ones were written ahead of the good one.
    tokens.blankAttribute(slot, "no-user", CKA_DV_USER_NAME);
    tokens.blankAttribute(slot, "no-domain", CKA_DV_DOMAIN);
    conversation.answer(PAM_PROMPT_ECHO_OFF, kPin);

    EXPECT_EQ(authenticate("ivanov", { "applet=0A1B2C3D" }), PAM_SUCCESS);
    EXPECT_EQ(reportAfter().authtok, kPassword);
    EXPECT_TRUE(log.containsFragment("пропущен профиль без имени пользователя или домена"));
}

TEST_F(NoPkiModuleTest, FirstMatchingProfileWins)
{
    const CK_SLOT_ID slot = tokens.insert({ "0A1B2C3D", "Orvane Lumen", "T", kPin });
    // The two profiles differ only in the password, so the order of writing decides which one is
    // expected.
    writeProfiles(slot, kPin, { "ivanov", localDomain(), "first" });
    writeProfiles(slot, kPin, { "ivanov", localDomain(), "second" });
    conversation.answer(PAM_PROMPT_ECHO_OFF, kPin);

    EXPECT_EQ(authenticate("ivanov"), PAM_SUCCESS);
    EXPECT_EQ(reportAfter().authtok, "first");
}

TEST_F(NoPkiModuleTest, NetworkProfileMatchesTheHostsDomain)
{
    const std::string host = upperHost();
    const std::size_t dot = host.find('.');
    // For a host WS1.CORP.EXAMPLE the dot is at 3 and substr(4) gives CORP.EXAMPLE. Without a dot,
    // npos + 1 would wrap to 0 and substr would return the whole host name.
    if (dot == std::string::npos) {
        GTEST_SKIP() << "the host name has no domain part";
    }
    const CK_SLOT_ID slot = tokens.insert({ "0A1B2C3D", "Orvane Lumen", "T", kPin });
    writeProfiles(slot, kPin, { "ivanov", host.substr(dot + 1), kPassword });
    conversation.answer(PAM_PROMPT_ECHO_OFF, kPin);
    // The net_auth logon uses one answer. The spare one means that a second logon which did ask
    // would get the right PIN, and not fail merely for lack of an answer.
    conversation.answer(PAM_PROMPT_ECHO_OFF, kPin);

    EXPECT_EQ(authenticate("ivanov", { "net_auth" }), PAM_SUCCESS);
    EXPECT_EQ(reportAfter().authtok, kPassword);
    // The same profile is no local profile for this host.
    EXPECT_EQ(authenticate("ivanov"), kModuleIgnored);
}

TEST_F(NoPkiModuleTest, TokenPulledWhileThePinIsAsked)
{
    const CK_SLOT_ID slot = tokens.insert({ "0A1B2C3D", "Orvane Lumen", "T", kPin });
    writeProfiles(slot, kPin, { "ivanov", localDomain(), kPassword });
    conversation.answer(PAM_PROMPT_ECHO_OFF, kPin);
    // The token is still there when the profile is looked up and gone by the time the PIN is used,
    // so the failure has to surface in C_Login.
    conversation.onPrompt([&](const ConversationMessage&) { tokens.pull(slot); });

    EXPECT_EQ(authenticate("ivanov"), PAM_AUTHINFO_UNAVAIL);
    EXPECT_TRUE(log.containsFragment("[Error] [Ошибка] Функция: C_Login() Код возврата: "));
    EXPECT_FALSE(reportAfter().hasAuthtok);
}

TEST_F(NoPkiModuleTest, NoUserNameIsUserUnknown)
{
    // The conversation gives no user name when asked for one.
    EXPECT_EQ(authenticate("", { "debug" }), PAM_USER_UNKNOWN);
    // The same text is expected twice, in the log and, with the debug option, in front of the
    // user.
    EXPECT_TRUE(log.contains(LOG_ERR, "[Error] Не удалось получить имя пользователя!"));
    const std::vector<std::string> errors = conversation.textsOf(PAM_ERROR_MSG);
    EXPECT_NE(std::find(errors.begin(), errors.end(), "[Error] Не удалось получить имя пользователя!"), errors.end());
}

TEST_F(NoPkiModuleTest, SetcredSucceeds)
{
    // No logon goes before it: setcred must succeed in a transaction of its own.
    writeService({});
    PamTransaction pam(dir, kService, "ivanov", conversation);
    EXPECT_EQ(pam.setcred(), PAM_SUCCESS);
}

TEST_F(NoPkiModuleTest, TokenFailureIsRefusedWithoutAMessage)
{
    const CK_SLOT_ID slot = tokens.insert({ "0A1B2C3D", "Orvane Lumen", "T", kPin });
    writeProfiles(slot, kPin, { "ivanov", localDomain(), kPassword });
    // Set after the profile is written. The PIN is right, so the logon gets past the login and
    // fails only when the password is read.
    tokens.fault("QZ_DV_ReadPassword", CKR_DEVICE_ERROR);
    conversation.answer(PAM_PROMPT_ECHO_OFF, kPin);

    EXPECT_EQ(authenticate("ivanov"), PAM_AUTHINFO_UNAVAIL);
    EXPECT_TRUE(conversation.textsOf(PAM_ERROR_MSG).empty());
    // 48 is CKR_DEVICE_ERROR (0x30) in decimal. "size getting" marks the call that asks for the
    // password's length, before any password is fetched.
    EXPECT_TRUE(log.containsFragment("QZ_DV_ReadPassword() size getting Код возврата: 48 "));
}

} // namespace
