#include "termination_signals.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Every signal that asks the program to end reaches the event loop with its
// number, SIGQUIT (Ctrl+\) too, instead of ending the program on the spot.
TEST(TerminationSignals, EverySignalThatAsksToEndReachesTheEventLoop)
{
    TerminationSignals termination;
    QList<int> heard;
    QObject::connect(&termination, &TerminationSignals::received, [&heard](int number) { heard << number; });
    for (const int number : { SIGTERM, SIGINT, SIGHUP, SIGQUIT }) {
        heard.clear();
        ASSERT_EQ(::raise(number), 0);
        const QDeadlineTimer limit(30000);
        while (heard.isEmpty() && !limit.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
        EXPECT_EQ(heard, QList<int>{ number });
    }
}

// A child forked while the handler is in place that gets a signal before its
// exec (as a command Qt starts may, when its group is ended at once) ends as
// the signal's default would, and its parent is told nothing.
TEST(TerminationSignals, AForkedChildBeforeItsExecEndsAsByDefaultAndItsParentHearsNothing)
{
    TerminationSignals termination;
    int heard = 0;
    QObject::connect(&termination, &TerminationSignals::received, [&heard](int) { ++heard; });
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::raise(SIGTERM);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "status " << status;
    // Whatever the child wrote is in the pipe by now: one look is enough.
    QCoreApplication::processEvents();
    EXPECT_EQ(heard, 0);
}

} // namespace
