/*
 * Runs pairs of token transactions against each other and collects what went wrong as text. For
 * each round runRounds picks an interleaving and which side gets a wrong PIN, starts both sides
 * through SideRun, and then asks each for its fault. Gates and a pause at C_OpenSession enforce
 * the order in the two patterns where one side holds its prompt. noPkiLogonSide supplies a side
 * that does a real logon and judges it.
 */
#include "logon_rounds.h"

#include "scripted_conversation.h"
#include "thread_gate.h"
#include "token_call_pause.h"

#include <thread>

const char kWrongPinMessage[] = "Неправильно введен PIN-код пользователя!";

namespace {

enum class Pattern { FirstHoldsPrompt, SecondHoldsPrompt, Free };

const char* nameOf(Pattern pattern)
{
    switch (pattern) {
    case Pattern::FirstHoldsPrompt:
        return "first holds its prompt";
    case Pattern::SecondHoldsPrompt:
        return "second holds its prompt";
    case Pattern::Free:
        break;
    }
    return "free running";
}

std::string joined(const std::vector<std::string>& texts)
{
    std::string all;
    for (const std::string& text : texts) {
        all += (all.empty() ? "" : " | ") + text;
    }
    return all;
}

// One side's run on its own thread, with its outcome.
class SideRun
{
public:
    // Keeps only a reference to side, which must outlive this object.
    SideRun(const RoundSide& side, bool right)
        : m_side(side)
        , m_right(right)
    {
    }
    void start(std::function<void()> atPrompt)
    {
        m_thread = std::thread([this, atPrompt] {
            m_fault = m_side.run(m_right, atPrompt);
            // Opened after the fault is stored, so a waiter that gets through knows that the run
            // has been judged.
            m_ended.open();
        });
    }
    Gate& ended() { return m_ended; }
    // The fault, once the run has ended, naming the side.
    std::string fault()
    {
        // Also true after an earlier join, so ask for the fault just once per run.
        if (!m_thread.joinable()) {
            return m_side.name + " never started";
        }
        // Joining first makes m_fault safe to read here, and a std::thread still joinable at its
        // destruction would end the process.
        m_thread.join();
        if (m_fault.empty()) {
            return m_fault;
        }
        const char* pin = !m_side.takesPin ? ": " : m_right ? " with the right PIN: " : " with a wrong PIN: ";
        return m_side.name + pin + m_fault;
    }

private:
    const RoundSide& m_side;
    const bool m_right;
    std::thread m_thread;
    std::string m_fault;
    Gate m_ended;
};

// The holder sits at its prompt until the other side has ended. The other
// side starts first and is held where it opens its first session, after its
// use of the library began and before it takes any token, until the holder is
// at its prompt: so the other side
// is the one that initialised the library, and it ends while the holder
// still needs it. False when a side did not get there.
bool holdPromptUntilOtherEnds(SideRun& holder, SideRun& other)
{
    // In place before the other side starts, or that side could open its session unheld.
    TokenCallPause pause("C_OpenSession");
    other.start([] {});
    if (!pause.waitUntilHeld()) {
        // The holder has not been started here, so its fault() reports that it never started.
        return false;
    }
    bool otherEnded = false;
    // Runs on the holder's thread at its prompt: it frees the other side and returns only when
    // that side has ended or the wait has given up. The holder therefore still has its transaction
    // open while the other side finishes.
    holder.start([&] {
        pause.release();
        otherEnded = other.ended().wait();
    });
    const bool holderEnded = holder.ended().wait();
    return holderEnded && otherEnded;
}

} // namespace

std::vector<std::string> runRounds(unsigned rounds, const RoundSide& first, const RoundSide& second)
{
    std::vector<std::string> faults;
    for (unsigned round = 0; round < rounds; ++round) {
        const Pattern pattern = static_cast<Pattern>(round % 3);
        // The wrong PIN goes to the first side in rounds 1, 5, 9 and to the second in rounds 3, 7,
        // 11, while even rounds use right PINs only. As the pattern repeats every 3 rounds and the
        // PINs every 4, 12 rounds cover each combination: round 7 has the second side holding its
        // prompt (7 % 3 = 1) with a wrong PIN (7 % 4 = 3).
        SideRun firstRun(first, !first.takesPin || round % 4 != 1);
        SideRun secondRun(second, !second.takesPin || round % 4 != 3);
        bool ordered = true;
        if (pattern == Pattern::FirstHoldsPrompt) {
            ordered = holdPromptUntilOtherEnds(firstRun, secondRun);
        } else if (pattern == Pattern::SecondHoldsPrompt) {
            ordered = holdPromptUntilOtherEnds(secondRun, firstRun);
        } else {
            firstRun.start([] {});
            secondRun.start([] {});
        }
        const std::string where = "round " + std::to_string(round) + " (" + nameOf(pattern) + "): ";
        if (!ordered) {
            faults.push_back(where + "a side never reached its prompt, or held it and the other never ended");
        }
        // Both faults are fetched even when the order failed, since fetching them is what joins
        // the threads.
        for (const std::string& fault : { firstRun.fault(), secondRun.fault() }) {
            if (!fault.empty()) {
                faults.push_back(where + fault);
            }
        }
    }
    return faults;
}

RoundSide noPkiLogonSide(const PamServiceDir& dir, const std::string& service, const std::string& user,
                         const std::string& rightPin, const std::string& wrongPin, const std::string& password)
{
    // The texts are copied into the closure but dir is held by reference, so dir must outlive the
    // returned side.
    return RoundSide { "no-PKI logon", true, [=, &dir](bool right, const std::function<void()>& atPrompt) {
                          ScriptedConversation conversation;
                          conversation.answer(PAM_PROMPT_ECHO_OFF, right ? rightPin : wrongPin);
                          conversation.onPrompt([&](const ConversationMessage&) { atPrompt(); });
                          PamTransaction pam(dir, service, user, conversation);
                          const int rc = pam.authenticate();
                          const std::vector<std::string> told = conversation.textsOf(PAM_ERROR_MSG);
                          const auto& reports = conversation.probeReports();
                          const bool handedOn = !reports.empty() && reports.front().hasAuthtok;
                          // Success alone is not enough: the probe must have seen exactly the
                          // expected password.
                          if (right && (rc != PAM_SUCCESS || !handedOn || reports.front().authtok != password)) {
                              return "refused (" + std::to_string(rc) + ") " + joined(told);
                          }
                          if (!right && (rc == PAM_SUCCESS || handedOn)) {
                              return std::string("accepted");
                          }
                          // Exactly one error message is accepted, so a repeated or additional one
                          // counts as a fault too.
                          if (!right && told != std::vector<std::string> { kWrongPinMessage }) {
                              return "refused without the wrong-PIN message: " + joined(told);
                          }
                          return std::string();
                      } };
}
