// Which children a termination signal gives their own time to end: those a
// CleanUpGrace names, from their start until the object goes.
#include "clean_up_grace.h"

#include <gtest/gtest.h>

#include <QProcess>

namespace {

constexpr int kGraceMsecs = 15000;

// A child that runs until it is ended.
void startSleeper(QProcess& child)
{
    child.start(QStringLiteral("sleep"), { QStringLiteral("600") });
    ASSERT_TRUE(child.waitForStarted(30000));
}

void endSleeper(QProcess& child)
{
    child.kill();
    child.waitForFinished(30000);
}

// Made before the start (as the update check makes it) or while the child
// runs, the grace holds the child's pid with its time while the object
// lives, and is gone with it: a later signal must not spare a pid that may
// be another process's by then.
TEST(CleanUpGrace, NamesTheRunningChildWithItsTimeWhileItLives)
{
    for (const bool startedFirst : { false, true }) {
        SCOPED_TRACE(startedFirst ? "made while the child runs" : "made before the child starts");
        QProcess child;
        pid_t pid = 0;
        {
            if (startedFirst)
                startSleeper(child);
            const CleanUpGrace grace(child, kGraceMsecs);
            if (!startedFirst) {
                EXPECT_TRUE(CleanUpGrace::current().isEmpty()) << "nothing before the start";
                startSleeper(child);
            }
            pid = pid_t(child.processId());
            EXPECT_EQ(CleanUpGrace::current(), (QHash<pid_t, int>{ { pid, kGraceMsecs } }));
        }
        EXPECT_TRUE(CleanUpGrace::current().isEmpty()) << "still named after the grace went";
        endSleeper(child);
    }
}

} // namespace
