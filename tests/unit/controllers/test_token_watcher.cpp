// The watcher on its own thread: a stop is never lost whenever it comes, a
// second start does not run a second loop, and a burst of slot events asks
// the owner for one refresh until the owner has taken it.

#include "token_list_fixture.h"
#include "token_watcher.h"

#include <QThread>

namespace {

class TokenWatcherTest : public TokenListTest
{
protected:
    void SetUp() override
    {
        TokenListTest::SetUp();
        m_watcher.moveToThread(&m_thread);
        QObject::connect(&m_thread, &QThread::started, &m_watcher, &TokenWatcher::startWatcher);
        // Queued to this thread, as the controller receives it.
        QObject::connect(&m_watcher, &TokenWatcher::tokenListUpdate, &m_receiver, [this] { ++m_updates; },
                         Qt::QueuedConnection);
    }

    void TearDown() override
    {
        m_watcher.stopWatcher();
        m_thread.quit();
        m_thread.wait();
        TokenListTest::TearDown();
    }

    void start()
    {
        m_watcher.arm();
        m_thread.start();
    }

    TokenWatcher m_watcher;
    QThread m_thread;
    QObject m_receiver;
    int m_updates = 0;
};

TEST_F(TokenWatcherTest, AStopRightAfterTheStartIsNeverLost)
{
    for (int round = 0; round < 300; ++round) {
        start();
        m_watcher.stopWatcher();
        ASSERT_TRUE(m_thread.wait(10000)) << "round " << round;
        ASSERT_FALSE(m_watcher.isActive());
    }
}

TEST_F(TokenWatcherTest, AStopWhileWatchingEndsTheThreadWithinAPoll)
{
    start();
    ASSERT_TRUE(waitUntil([&] { return m_watcher.isActive(); }));
    // A second start while the loop runs returns at once.
    m_watcher.startWatcher();
    EXPECT_TRUE(m_watcher.isActive());
    m_watcher.stopWatcher();
    EXPECT_TRUE(m_thread.wait(10000));
    EXPECT_FALSE(m_watcher.isActive());
    // Stopping an idle watcher changes nothing.
    m_watcher.stopWatcher();
    EXPECT_FALSE(m_watcher.isActive());
}

TEST_F(TokenWatcherTest, ABurstOfEventsAsksForOneRefreshUntilItIsTaken)
{
    start();
    for (int i = 0; i < 3; ++i)
        addToken(QStringLiteral("Orvane Lumen"));
    ASSERT_TRUE(waitUntil([&] { return m_updates == 1; }));
    // Every further event of the burst is folded into the pending request.
    addToken(QStringLiteral("PRO"));
    EXPECT_FALSE(waitUntil([&] { return m_updates > 1; }, 5 * TokenWatcher::kPollIntervalMsecs));

    m_watcher.acknowledgeUpdate();
    addToken(QStringLiteral("PRO"));
    EXPECT_TRUE(waitUntil([&] { return m_updates == 2; }));
}

} // namespace
