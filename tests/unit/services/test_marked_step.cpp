// The hold the termination guard takes before it ends the program: it waits
// for an open step to end, no longer than the step's own time-out, and from
// then on no new step opens and no command starts; a step that outlives its
// hold is cut and completes its change before the program ends. The steps share one state per process and the
// hold leaves it ending, so each case runs in a child process of its own.
#include "marked_step.h"

#include "dvexception.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <unistd.h>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

constexpr auto kGenerous = 60s;

class MarkedStepTest : public ::testing::Test
{
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// A step under way when the signal comes ends before the hold lets the
// program end: the step's last act is seen by the hold.
void holdWaitsForTheStep()
{
    std::atomic<bool> holdBegun{ false };
    std::atomic<bool> stepDone{ false };
    std::atomic<bool> stepOpen{ false };
    std::thread step([&] {
        const MarkedStep marked(kGenerous, QStringLiteral("a step"));
        stepOpen = true;
        while (!holdBegun)
            std::this_thread::yield();
        // The rest of the step's work, done while the hold is held.
        std::this_thread::sleep_for(100ms);
        // Its commands start while it is held.
        MarkedStep::admitCommand(QStringLiteral("gpasswd"));
        stepDone = true;
    });
    while (!stepOpen)
        std::this_thread::yield();
    holdBegun = true;
    const bool cut = MarkedStep::holdEnding();
    const bool done = stepDone;
    step.join();
    ::_exit(done && !cut ? 0 : 1);
}

TEST_F(MarkedStepTest, TheHoldWaitsForAStepUnderWay)
{
    EXPECT_EXIT(holdWaitsForTheStep(), ::testing::ExitedWithCode(0), "");
}

// A step that never ends holds the end only until its time-out.
void holdEndsWithTheTimeOut()
{
    const Clock::time_point opened = Clock::now();
    std::atomic<bool> stepOpen{ false };
    std::thread step([&] {
        const MarkedStep stuck(300ms, QStringLiteral("a stuck step"));
        stepOpen = true;
        for (;;)
            std::this_thread::sleep_for(1s);
    });
    step.detach();
    while (!stepOpen)
        std::this_thread::yield();
    MarkedStep::holdEnding();
    ::_exit(Clock::now() - opened >= 300ms ? 0 : 1);
}

TEST_F(MarkedStepTest, AStepThatNeverEndsHoldsTheEndOnlyUntilItsTimeOut)
{
    // The limit of the death test is the generous one of the run.
    EXPECT_EXIT(holdEndsWithTheTimeOut(), ::testing::ExitedWithCode(0), "");
}

// Without a step the hold returns at once; then a step that would start
// new changes waits for the end instead of opening.
void noStepOpensOnceEnding()
{
    {
        const MarkedStep closed(kGenerous, QStringLiteral("a closed step"));
    }
    MarkedStep::holdEnding();
    std::thread late([] {
        const MarkedStep step(kGenerous, QStringLiteral("a late step"));
        ::_exit(1);
    });
    late.detach();
    std::thread command([] {
        MarkedStep::admitCommand(QStringLiteral("chage"));
        ::_exit(2);
    });
    command.detach();
    // Nothing to wait for when they hold: they never go on; a step that
    // opens or a command that is let through does so at once.
    std::this_thread::sleep_for(300ms);
    ::_exit(0);
}

TEST_F(MarkedStepTest, NoStepOpensAndNoCommandStartsOnceTheProgramIsEnding)
{
    EXPECT_EXIT(noStepOpensOnceEnding(), ::testing::ExitedWithCode(0), "");
}

// A step that outlives its hold (a command that hangs) is cut: the guard's
// wait calls its meanwhile and can tell what it holds and for how long; the
// step's next command fails at once, so that it ends as a failed step does,
// while the commands that complete its change start; the guard then waits
// for the step to close.
void cutStepCompletesItsChange()
{
    constexpr auto kTimeout = 1s;
    std::atomic<bool> stepOpen{ false };
    std::atomic<bool> cutMade{ false };
    std::atomic<bool> refused{ false };
    std::atomic<bool> seenCut{ false };
    std::atomic<bool> completionStarted{ false };
    std::thread step([&] {
        const MarkedStep marked(kTimeout, QStringLiteral("the groups of x"));
        MarkedStep::admitCommand(QStringLiteral("gpasswd"));
        stepOpen = true;
        // The command that hangs, until the guard ends it.
        while (!cutMade)
            std::this_thread::yield();
        try {
            MarkedStep::admitCommand(QStringLiteral("gpasswd"));
        } catch (const DVException&) {
            refused = true;
        }
        seenCut = marked.wasCut();
        const MarkedStep::Completion completion;
        MarkedStep::admitCommand(QStringLiteral("gpasswd"));
        completionStarted = true;
    });
    while (!stepOpen)
        std::this_thread::yield();
    MarkedStep::HeldWork told;
    const bool cut = MarkedStep::holdEnding([&told] {
        if (told.what.isEmpty())
            told = MarkedStep::heldWork(0ms);
    });
    cutMade = true;
    MarkedStep::awaitCompletion();
    // The step closes only after its completion: the guard waited for it.
    const bool completedFirst = completionStarted;
    step.join();
    const bool toldRight =
        told.what == QStringLiteral("the groups of x") && told.atMost > 0ms && told.atMost <= 2 * kTimeout;
    ::_exit(cut && refused && seenCut && completedFirst ? (toldRight ? 0 : 2) : 1);
}

TEST_F(MarkedStepTest, AStepCutAtItsTimeOutCompletesItsChangeBeforeTheEnd)
{
    EXPECT_EXIT(cutStepCompletesItsChange(), ::testing::ExitedWithCode(0), "");
}

} // namespace
