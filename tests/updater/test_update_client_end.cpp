// How the configurator ends an update client that outlived its time-out:
// the client is asked first, so that it can end its install script and
// remove its download folder, and killed only when it does not go.
#include "update_check.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

TEST(UpdateClientEnd, TheClientIsAskedToEndBeforeItIsKilled)
{
    struct Case {
        const char* name;
        const char* onTerm;    // the stand-in client's answer to SIGTERM
        bool cleanedUp;        // whether its own handler ran
        int graceMsecs;
    };
    const Case cases[] = {
        { "a client that cleans up and ends", "echo cleaned > \"$0\"; exit 255", true, 60000 },
        { "a client that ignores the request", "", false, 500 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir work;
        ASSERT_TRUE(work.isValid());
        const QString cleaned = work.filePath(QStringLiteral("cleaned"));
        const QString ready = work.filePath(QStringLiteral("ready"));
        QProcess client;
        // The trap is set before "ready" appears, so the signal cannot come first.
        client.start(QStringLiteral("sh"), { QStringLiteral("-c"),
                                            QStringLiteral("trap '%1' TERM; touch \"$1\"; while :; do sleep 0.05; done").arg(QLatin1String(c.onTerm)),
                                            cleaned, ready });
        ASSERT_TRUE(client.waitForStarted(60000));
        QElapsedTimer timer;
        timer.start();
        while (!QFile::exists(ready) && timer.elapsed() < 60000)
            client.waitForFinished(20);
        ASSERT_TRUE(QFile::exists(ready));

        endUpdateClient(client, c.graceMsecs);
        EXPECT_EQ(client.state(), QProcess::NotRunning);
        EXPECT_EQ(QFile::exists(cleaned), c.cleanedUp);
        if (c.cleanedUp) {
            EXPECT_EQ(client.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(client.exitCode(), 255);
        } else {
            EXPECT_EQ(client.exitStatus(), QProcess::CrashExit);
        }
    }
}

} // namespace
