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
#include <QThread>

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

// Whether pid is a child of ours that has ended and is not yet reaped.
bool endedUnreaped(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    return line.mid(line.lastIndexOf(')') + 2).startsWith('Z');
}

// Leaves a helper that comes back to us and ends at once.
void leaveAnOrphan()
{
    QProcess opener;
    opener.start(QStringLiteral("sh"), { QStringLiteral("-c"), QStringLiteral("(exit 3) & exit 7") });
    ASSERT_TRUE(opener.waitForFinished(60000));
}

// As the termination guard keeps it: on a thread of its own, which reaps
// while the main thread's QProcess has not yet looked at its ended child.
// QProcess clones its children with a pidfd, so no fork handler ever sees
// them.
TEST(OrphanReaper, OnItsOwnThreadItLeavesAnEndedQProcessChildUntilQProcessWaits)
{
    const Descendants descendants;
    QThread thread;
    auto* reaper = new OrphanReaper(descendants);
    reaper->moveToThread(&thread);
    QObject::connect(&thread, &QThread::finished, reaper, &QObject::deleteLater);
    thread.start();

    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        QProcess late;
        late.start(QStringLiteral("sh"), { QStringLiteral("-c"), QStringLiteral("exit 4") });
        ASSERT_TRUE(late.waitForStarted(60000));
        const pid_t child = pid_t(late.processId());
        const QString childName = QString::number(child);
        // Ended, or already taken by the reaper.
        QDeadlineTimer limit(60000);
        while (!endedUnreaped(child) && ownChildren().contains(childName) && !limit.hasExpired())
            QThread::msleep(5);
        // An orphan after it: once that is reaped, the reaper has looked
        // while our child lay ended.
        leaveAnOrphan();
        limit = QDeadlineTimer(60000);
        while (ownChildren() != QStringList{ childName } && !ownChildren().isEmpty() && !limit.hasExpired())
            QThread::msleep(5);
        EXPECT_TRUE(ownChildren().contains(childName)) << "the reaper took QProcess's child";
        ASSERT_TRUE(late.waitForFinished(60000));
        EXPECT_EQ(late.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(late.exitCode(), 4);
    }
    thread.quit();
    thread.wait();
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
