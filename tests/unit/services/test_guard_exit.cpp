// A program that holds a termination guard and ends by exit() while the
// guard's thread is busy with the children that just ended: the guard's
// thread must not outlive the statics it works with.
#include <gtest/gtest.h>

#include <QProcess>

TEST(TerminationGuardExit, ExitWhileTheGuardsThreadReapsEndsWithExitsStatus)
{
    // The window is narrow: it came in about one run in nine on a guard that
    // did not stop its thread.
    for (int run = 0; run < 60; ++run) {
        SCOPED_TRACE(run);
        QProcess helper;
        helper.start(QStringLiteral(DV_GUARD_EXIT_HELPER), QStringList());
        ASSERT_TRUE(helper.waitForFinished(60000)) << "the helper never ended";
        ASSERT_EQ(helper.exitStatus(), QProcess::NormalExit) << "crashed: " << helper.readAllStandardError().constData();
        ASSERT_EQ(helper.exitCode(), 0) << helper.readAllStandardError().constData();
    }
}
