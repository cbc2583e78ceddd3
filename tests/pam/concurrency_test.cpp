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

#include <process_state.h>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <functional>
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

// Runs body in a forked child of this process; what it returns comes back
// as the child's report, or a line saying how the child ended otherwise.
std::string inForkedChild(const std::function<std::string()>& body)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        return "no pipe";
    }
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        const std::string report = body();
        const bool written = write(pipeEnds[1], report.data(), report.size()) == static_cast<ssize_t>(report.size());
        _exit(written ? 0 : 1);
    }
    close(pipeEnds[1]);
    std::string report;
    char buffer[4096];
    ssize_t n = 0;
    while (child > 0 && (n = read(pipeEnds[0], buffer, sizeof(buffer))) > 0) {
        report.append(buffer, static_cast<std::size_t>(n));
    }
    close(pipeEnds[0]);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) {
        return "no child";
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return report + " (the child ended with status " + std::to_string(status) + ")";
    }
    return report;
}

// One logon of user with pin, told as its result and what it handed on or
// told the user.
std::string logonReport(const PamServiceDir& dir, const std::string& user, const std::string& pin)
{
    Logon logon;
    logon.conversation.answer(PAM_PROMPT_ECHO_OFF, pin);
    run(dir, user, logon);
    std::string report = std::to_string(logon.result);
    for (const dvprobe::ProbeReport& probe : logon.conversation.probeReports()) {
        report += probe.hasAuthtok ? " hands on " + probe.authtok : " hands nothing on";
    }
    for (const std::string& told : logon.conversation.textsOf(PAM_ERROR_MSG)) {
        report += " tells " + told;
    }
    return report;
}

// A host that forks while one of its logons is open (a server that starts a
// process per connection from a thread beside the logons): the child is a
// process of its own, whose token library starts uninitialised and whose
// tokens no transaction of its own holds, so it initialises the library
// itself and its logons on the very token the parent's open logon holds
// have their PIN judged by the token.
TEST(PamForkTest, ForkedChildOfAHostWithAnOpenLogonLogsOnByItself)
{
    const PamSyslogCapture log;
    TwoTokenStack stack;
    const PamServiceDir& dir = stack.dir;

    HeldLogon open(dir, kService, "ivanov", kPinA, stack.slotA);
    std::string child;
    ASSERT_TRUE(open.runAlongside(
        [&] {
            child = inForkedChild([&] {
                const std::string right = logonReport(dir, "ivanov", kPinA);
                return "right PIN: " + right + "; wrong PIN: " + logonReport(dir, "ivanov", kPinB);
            });
        },
        HeldLogon::Release::WhenOtherEnds))
        << "the logon was not held open, or the child hung";

    EXPECT_EQ(child,
              "right PIN: 0 hands on " + std::string(kPasswordA) + "; wrong PIN: 9 hands nothing on tells "
                  + kWrongPinMessage);
    EXPECT_EQ(open.result(), PAM_SUCCESS) << "the child's logons ended the parent's";
    EXPECT_EQ(stack.tokens.userPinFailures(stack.slotA), 1u) << "the token judged the wrong PIN";
}

// Whether the token library is initialised in this process.
const char* libraryState()
{
    CK_ULONG count = 0;
    return C_GetSlotList(CK_FALSE, nullptr, &count) == CKR_CRYPTOKI_NOT_INITIALIZED ? "uninitialised" : "initialised";
}

const char* holdState(int taken)
{
    return taken == QZDV_HOLD_TAKEN ? "taken" : "busy";
}

// The shared state in a child forked by a thread that is itself in a
// transaction (a conversation that starts a helper process): the child may
// run on with that transaction's use of the library and its hold on a token,
// and give them back while the child's own transactions use them. The
// child's state never counted them, so giving them back there changes
// nothing: the child's own use keeps the library, its own hold the token.
TEST(PamForkTest, WhatTheForkingThreadHeldIsNotGivenBackInTheChild)
{
    const TokenStore tokens;
    const CK_SLOT_ID slot = 7;
    const int parentsOwner = 0;
    const int childsOwner = 0;
    const int otherOwner = 0;
    const unsigned long parents = qzdv_state_generation();
    ASSERT_EQ(qzdv_library_enter(), CKR_OK);
    ASSERT_EQ(qzdv_hold_take(slot, &parentsOwner, 0), QZDV_HOLD_TAKEN);

    const std::string child = inForkedChild([&] {
        const unsigned long own = qzdv_state_generation();
        std::string report = own != parents ? "a generation of its own" : "the parent's generation";
        report += std::string(", library ") + libraryState();
        report += qzdv_library_enter() == CKR_OK ? std::string(", entered: ") + libraryState() : ", not entered";
        qzdv_library_leave_in(parents);
        report += std::string(", the parent's use left: ") + libraryState();
        report += std::string(", token ") + holdState(qzdv_hold_take(slot, &childsOwner, 0));
        qzdv_hold_give_in(slot, parents);
        report += std::string(", the parent's hold given: ") + holdState(qzdv_hold_take(slot, &otherOwner, 0));
        qzdv_hold_give_in(slot, own);
        report += std::string(", its own given: ") + holdState(qzdv_hold_take(slot, &otherOwner, 0));
        qzdv_library_leave_in(own);
        return report + std::string(", its own use left: ") + libraryState();
    });

    qzdv_hold_give_in(slot, parents);
    qzdv_library_leave_in(parents);
    EXPECT_EQ(child,
              "a generation of its own, library uninitialised, entered: initialised, the parent's use left: "
              "initialised, token taken, the parent's hold given: busy, its own given: taken, its own use left: "
              "uninitialised");
    EXPECT_STREQ(libraryState(), "uninitialised") << "the parent's own use was the last";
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
    HeldLogon::Release release;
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
    ASSERT_TRUE(stalled.runAlongside([&] { run(dir, param.user, second); }, param.release))
        << "the second logon had not ended by the time the first went on: it waited as long as the first was held, "
           "or sat a full wait out where a glance was due";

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
        // The search passes the stalled token by after a glance, well before
        // a full wait for it would end, and finds the profile on the other
        // one.
        StalledCase { "OtherToken", "petrov", kPinB, PAM_SUCCESS, kPasswordB, nullptr,
                      HeldLogon::Release::WhenOtherEndsSoonAfterItWaits },
        // Its own token: the full wait, then the refusal.
        StalledCase { "SameToken", "ivanov", kPinA, PAM_AUTHINFO_UNAVAIL, nullptr, kBusyMessage,
                      HeldLogon::Release::WhenOtherEnds }),
    [](const ::testing::TestParamInfo<StalledCase>& info) { return std::string(info.param.name); });

} // namespace
