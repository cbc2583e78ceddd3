#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <mutex>

// Polls the token library for slot events (a token plugged in or pulled out)
// on a thread of its own and says when the token list must be read again.
// It never touches the model or GlobalVals: the owner does that on the GUI
// thread when tokenListUpdate arrives.
//
// Start and stop are meant for the owner on the GUI thread: arm() before
// starting the thread (whose started() signal runs startWatcher), then
// stopWatcher() and a wait for the thread. A stop that comes before the
// thread has reached startWatcher is kept, so that start runs no loop and
// the wait always returns.
class TokenWatcher : public QObject
{
    Q_OBJECT

public:
    static constexpr int kPollIntervalMsecs = 100;

    explicit TokenWatcher(QObject* parent = nullptr);

    // Forgets the stop of an earlier run; call before starting the thread.
    void arm();
    bool isActive() const;
    // The owner has taken the last tokenListUpdate: the next event may
    // signal again. Until then further events only keep the request open,
    // so a burst of events costs the GUI thread one refresh.
    void acknowledgeUpdate();

signals:
    // Also sent for a failing poll: the token read then says what is wrong.
    void tokenListUpdate();

public slots:
    void startWatcher();
    void stopWatcher();

private:
    void pollOnce(unsigned long& lastResult);
    void requestUpdate();
    // Sleeps one poll interval unless a stop comes first; true while no stop
    // was asked for.
    bool waitForNextPoll();
    void finish();

    std::atomic<bool> m_active{false};
    std::atomic<bool> m_stopRequested{false};
    std::atomic<bool> m_updatePending{false};
    std::mutex m_stopMutex;
    std::condition_variable m_stopCondition;
};
