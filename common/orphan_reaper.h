#pragma once

#include "owned_fd.h"

#include <QObject>

class Descendants;
class QSocketNotifier;

// Reaps, as they end, the orphans that come back to this process as the
// subreaper of its descendants (the browser xdg-open starts, a helper that
// detaches): nobody else waits for them, and each would stay a zombie until
// the program exits. Woken by SIGCHLD; the handler only writes into a pipe
// and passes the signal on to the handler it found (QProcess's, made
// before or after this one, passes it on likewise), so that the owners of
// the other children still reap their own. One per process; the handler
// found is put back when it goes. Like TerminationSignals it may be moved to
// another thread, whose loop then does the reaping.
class OrphanReaper : public QObject
{
    Q_OBJECT

public:
    explicit OrphanReaper(const Descendants& descendants, QObject* parent = nullptr);
    ~OrphanReaper() override;
    OrphanReaper(const OrphanReaper&) = delete;
    OrphanReaper& operator=(const OrphanReaper&) = delete;

private:
    void reap();

    const Descendants& m_descendants;
    OwnedFd m_read;
    QSocketNotifier* m_notifier; // a child, so that it moves with the object
};
