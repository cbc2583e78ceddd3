// The hold the termination guard takes before it ends the program: it waits
// for an open step to end, no longer than the step's own time-out, and from
// then on no new step opens. The steps share one state per process and the
// hold leaves it ending, so each case runs in a child process of its own.
#include "marked_step.h"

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
        const MarkedStep marked(kGenerous);
        stepOpen = true;
        while (!holdBegun)
            std::this_thread::yield();
        // The rest of the step's work, done while the hold is held.
        std::this_thread::sleep_for(100ms);
        stepDone = true;
    });
    while (!stepOpen)
        std::this_thread::yield();
    holdBegun = true;
    MarkedStep::holdEnding();
    const bool done = stepDone;
    step.join();
    ::_exit(done ? 0 : 1);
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
        const MarkedStep stuck(300ms);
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
        const MarkedStep closed(kGenerous);
    }
    MarkedStep::holdEnding();
    std::thread late([] {
        const MarkedStep step(kGenerous);
        ::_exit(1);
    });
    late.detach();
    // Nothing to wait for when it holds: it never opens; a step that does
    // opens at once.
    std::this_thread::sleep_for(300ms);
    ::_exit(0);
}

TEST_F(MarkedStepTest, NoStepOpensOnceTheProgramIsEnding)
{
    EXPECT_EXIT(noStepOpensOnceEnding(), ::testing::ExitedWithCode(0), "");
}

} // namespace
