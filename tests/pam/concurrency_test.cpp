// Two logons at once in one process, on two threads, through the real libpam
// and the no-PKI module, as in a host that serves several users: each
// transaction's questions and messages reach only its own conversation, both
// results are right, and the transaction that ends first does not take the
// token library from the one still using it.
//
// The first transaction to enter is the one that fails, with a message for
// its user, while the second waits at its PIN question; the second goes on
// only after the first has ended. A module that kept the handle of the last
// transaction to enter would send the first user's message to the second
// user, and one that finalised the library it initialised would end the
// second logon with it.

#include "held_logon.h"
#include "module_harness.h"
#include "pam_syslog_capture.h"
#include "pam_transaction.h"
#include "profile_writer.h"
#include "scripted_conversation.h"
#include "thread_gate.h"
#include "token_store.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

const char kService[] = "dv-two-logons";
const char kPinA[] = "11112222";
const char kPinB[] = "33334444";
const char kPasswordA[] = "Ivanov-Pass-1";
const char kPasswordB[] = "Petrov-Pass-2";
const char kWrongPinMessage[] = "Неправильно введен PIN-код пользователя!";
const char kBusyMessage[] = "Электронный ключ занят другим входом в систему! Повторите попытку позже.";

struct Logon
{
    int result = PAM_SYSTEM_ERR;
    bool waited = true;
    ScriptedConversation conversation;
};

void run(const PamServiceDir& dir, const std::string& user, Logon& logon)
{
    PamTransaction pam(dir, kService, user, logon.conversation);
    logon.result = pam.authenticate();
}

// Two tokens: ivanov's profile on token A, which comes first, so that a
// search of all tokens opens a session on it; petrov's on token B. The stack
// is the module with the probe that reports what it handed on.
struct TwoTokenStack
{
    TwoTokenStack()
        : slotA(tokens.insert({ "0A0A0A0A", "Orvane Lumen", "Token A", kPinA }))
    {
        writeProfiles(slotA, kPinA, { "ivanov", ModuleHarness::localDomain(), kPasswordA });
        writeProfiles(tokens.insert({ "0B0B0B0B", "Orvane Lumen", "Token B", kPinB }), kPinB,
                      { "petrov", ModuleHarness::localDomain(), kPasswordB });
        dir.write(kService, { std::string("auth [success=ok ignore=ignore default=bad] ") + DV_PAM_NOPKI_MODULE,
                              std::string("auth [default=ignore] ") + DV_PAM_PROBE_MODULE + " report" });
    }

    TokenStore tokens;
    const CK_SLOT_ID slotA;
    const PamServiceDir dir;
};

TEST(PamConcurrencyTest, TwoLogonsAtOnceKeepTheirOwnConversations)
{
    const PamSyslogCapture log;
    const TwoTokenStack stack;
    const PamServiceDir& dir = stack.dir;

    Gate firstAsked;
    Gate secondAsked;
    Gate firstEnded;
    Logon first;
    Logon second;
    first.conversation.answer(PAM_PROMPT_ECHO_OFF, kPinB); // the other token's PIN: refused
    first.conversation.onPrompt([&](const ConversationMessage&) {
        firstAsked.open();
        first.waited = secondAsked.wait();
    });
    second.conversation.answer(PAM_PROMPT_ECHO_OFF, kPinB);
    second.conversation.onPrompt([&](const ConversationMessage&) {
        secondAsked.open();
        second.waited = firstEnded.wait();
    });

    std::thread firstThread([&] {
        run(dir, "ivanov", first);
        firstEnded.open();
    });
    // The second transaction enters once the first is at its PIN question.
    const bool firstReachedItsQuestion = firstAsked.wait();
    std::thread secondThread([&] { run(dir, "petrov", second); });
    firstThread.join();
    secondThread.join();

    ASSERT_TRUE(firstReachedItsQuestion && first.waited && second.waited) << "the two logons did not run at once";
    EXPECT_EQ(first.result, PAM_AUTHINFO_UNAVAIL);
    EXPECT_EQ(first.conversation.prompts(), std::vector<std::string> { "Укажите PIN для Token A: " });
    EXPECT_EQ(first.conversation.textsOf(PAM_ERROR_MSG), std::vector<std::string> { kWrongPinMessage });
    for (const dvprobe::ProbeReport& report : first.conversation.probeReports()) {
        EXPECT_FALSE(report.hasAuthtok) << "a refused logon hands no password on";
    }

    EXPECT_EQ(second.result, PAM_SUCCESS) << "the first logon's end left the library to the second";
    EXPECT_EQ(second.conversation.prompts(), std::vector<std::string> { "Укажите PIN для Token B: " });
    EXPECT_TRUE(second.conversation.textsOf(PAM_ERROR_MSG).empty()) << "the first user's message reached the second";
    ASSERT_EQ(second.conversation.probeReports().size(), 1u);
    EXPECT_EQ(second.conversation.probeReports().front().authtok, kPasswordB);
    EXPECT_EQ(second.conversation.probeReports().front().pin, kPinB);
}

// One transaction's logout must not end another's login: PKCS#11 keeps
// the login per application and token, so a logout on any session of the
// token logs out all of them, and a second login answers "already logged
// in" without a look at the PIN. The first logon is held right after its
// login while the second runs.
struct SecondLogon
{
    const char* name;
    const char* user;
    const char* pin;
    int result;
    const char* authtok; // what the second hands on, when it succeeds
    unsigned pinFailuresOnTokenA;
};

class HeldLogonTest : public ::testing::TestWithParam<SecondLogon>
{
};

TEST_P(HeldLogonTest, TheSecondLogonLeavesTheFirstLoggedIn)
{
    const SecondLogon& param = GetParam();
    const PamSyslogCapture log;
    TwoTokenStack stack;
    TokenStore& tokens = stack.tokens;
    const CK_SLOT_ID slotA = stack.slotA;
    const PamServiceDir& dir = stack.dir;

    HeldLogon first(dir, kService, "ivanov", kPinA, slotA);
    Logon second;
    second.conversation.answer(PAM_PROMPT_ECHO_OFF, param.pin);
    ASSERT_TRUE(first.runAlongside([&] { run(dir, param.user, second); }))
        << "the first logon was not held after its login, or the second one hung";

    EXPECT_EQ(first.result(), PAM_SUCCESS) << "the second logon ended the first one's login";
    ASSERT_EQ(first.conversation().probeReports().size(), 1u);
    EXPECT_EQ(first.conversation().probeReports().front().authtok, kPasswordA);

    EXPECT_EQ(second.result, param.result);
    if (param.authtok != nullptr) {
        ASSERT_EQ(second.conversation.probeReports().size(), 1u);
        EXPECT_EQ(second.conversation.probeReports().front().authtok, param.authtok);
    } else {
        EXPECT_EQ(second.conversation.textsOf(PAM_ERROR_MSG), std::vector<std::string> { kWrongPinMessage });
    }
    // A wrong PIN is judged by the token, which counts it, never let through
    // on the first logon's login.
    EXPECT_EQ(tokens.userPinFailures(slotA), param.pinFailuresOnTokenA);
}

INSTANTIATE_TEST_SUITE_P(
    SecondLogons, HeldLogonTest,
    ::testing::Values(
        // Another user's logon searches the first token on its way.
        SecondLogon { "OtherUsersSearch", "petrov", kPinB, PAM_SUCCESS, kPasswordB, 0 },
        // The same user at a second seat (a screen locker and a greeter).
        SecondLogon { "SameTokenRightPin", "ivanov", kPinA, PAM_SUCCESS, kPasswordA, 0 },
        SecondLogon { "SameTokenWrongPin", "ivanov", kPinB, PAM_AUTHINFO_UNAVAIL, nullptr, 1 }),
    [](const ::testing::TestParamInfo<SecondLogon>& info) { return std::string(info.param.name); });

// A transaction that keeps its token's login while a person answers (the
// password change at its questions) must not keep another token's logon
// waiting, and keeps its own token's logon waiting only for a bounded time:
// that logon then fails, telling its user the token is busy. The first logon
// here is held after its login until the second has ended.
struct StalledCase
{
    const char* name;
    const char* user;
    const char* pin;
    int result;
    const char* authtok; // what the second hands on, when it succeeds
    const char* told;    // the second's message to its user, if any
};

class StalledLoginTest : public ::testing::TestWithParam<StalledCase>
{
};

TEST_P(StalledLoginTest, HoldsOnlyItsOwnTokenAndThatOnlyForABoundedTime)
{
    const StalledCase& param = GetParam();
    const PamSyslogCapture log;
    TwoTokenStack stack;
    TokenStore& tokens = stack.tokens;
    const CK_SLOT_ID slotA = stack.slotA;
    const PamServiceDir& dir = stack.dir;

    HeldLogon stalled(dir, kService, "ivanov", kPinA, slotA);
    Logon second;
    second.conversation.answer(PAM_PROMPT_ECHO_OFF, param.pin);
    ASSERT_TRUE(stalled.runAlongside([&] { run(dir, param.user, second); }, HeldLogon::Release::WhenOtherEnds))
        << "the second logon waited as long as the first was held";

    EXPECT_EQ(second.result, param.result);
    if (param.authtok != nullptr) {
        ASSERT_EQ(second.conversation.probeReports().size(), 1u);
        EXPECT_EQ(second.conversation.probeReports().front().authtok, param.authtok);
    }
    const std::vector<std::string> told = second.conversation.textsOf(PAM_ERROR_MSG);
    EXPECT_EQ(told, param.told == nullptr ? std::vector<std::string>() : std::vector<std::string> { param.told });
    EXPECT_EQ(stalled.result(), PAM_SUCCESS) << "the stalled logon lost its login";
    EXPECT_EQ(tokens.userPinFailures(slotA), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    SecondLogons, StalledLoginTest,
    ::testing::Values(
        // The search passes the stalled token by and finds the profile on
        // the other one.
        StalledCase { "OtherToken", "petrov", kPinB, PAM_SUCCESS, kPasswordB, nullptr },
        StalledCase { "SameToken", "ivanov", kPinA, PAM_AUTHINFO_UNAVAIL, nullptr, kBusyMessage }),
    [](const ::testing::TestParamInfo<StalledCase>& info) { return std::string(info.param.name); });

} // namespace
