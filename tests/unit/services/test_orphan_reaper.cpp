// The configurator is the subreaper of what it starts: the helpers a link
// opener leaves behind come back to it when the opener ends. They are reaped
// as they end, while the children QProcess started keep their exit status
// for QProcess.
#include "descendants.h"
#include "orphan_reaper.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// Our children, living or ended and not yet reaped.
QStringList ownChildren()
{
    QStringList children;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(::getpid());
    for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile list(tasks + QLatin1Char('/') + task + QStringLiteral("/children"));
        if (list.open(QIODevice::ReadOnly))
            children += QString::fromLatin1(list.readAll()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    }
    return children;
}

TEST(OrphanReaper, LeftHelpersAreReapedAsTheyEndAndQProcessKeepsItsChildren)
{
    const Descendants descendants;
    const OrphanReaper reaper(descendants);

    // Forked by us and waited for by us, late: the reaper must leave it.
    const pid_t own = ::fork();
    ASSERT_GE(own, 0);
    if (own == 0)
        ::_exit(9);

    // Runs while the orphans come and go: its status must stay QProcess's.
    QProcess alongside;
    alongside.start(QStringLiteral("sh"), { QStringLiteral("-c"), QStringLiteral("sleep 0.5; exit 5") });
    ASSERT_TRUE(alongside.waitForStarted(60000));

    // Twenty openings, each leaving a helper that ends a little later.
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        QProcess opener;
        opener.start(QStringLiteral("sh"), { QStringLiteral("-c"), QStringLiteral("(sleep 0.05; exit 3) & exit 7") });
        ASSERT_TRUE(opener.waitForFinished(60000));
        EXPECT_EQ(opener.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(opener.exitCode(), 7);
    }
    ASSERT_TRUE(alongside.waitForFinished(60000));
    EXPECT_EQ(alongside.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(alongside.exitCode(), 5);

    const QStringList onlyOwn{ QString::number(own) };
    const QDeadlineTimer limit(60000);
    while (ownChildren() != onlyOwn && !limit.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    EXPECT_EQ(ownChildren(), onlyOwn) << "ended helpers left unreaped, or our own child taken";
    int status = 0;
    ASSERT_EQ(::waitpid(own, &status, 0), own);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 9) << "status " << status;
}

} // namespace
