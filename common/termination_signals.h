#pragma once

#include "owned_fd.h"

#include <QList>
#include <QObject>

class QSocketNotifier;

// Turns SIGTERM, SIGINT, SIGHUP and SIGQUIT into a Qt signal on the event
// loop of the thread the object lives in, so that a program asked to end (by
// an administrator, Ctrl+C, a closed terminal, or the configurator's own
// time-out) still ends what it started instead of dying with it left behind.
// The handler only writes the signal's number into a pipe; everything else
// happens in the event loop. A signal that was ignored when the object was
// made (nohup, a background job of a script) stays ignored. One instance per
// process; the dispositions found are restored when it goes. The object may
// be moved to another thread, whose loop then receives the signals even
// while the main thread is busy.
class TerminationSignals : public QObject
{
    Q_OBJECT

public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // The signals that came and were not yet taken, oldest first, without
    // emitting received: for a thread that is busy ending the program on
    // the first one and answers the later ones itself.
    QList<int> takeWaiting();

signals:
    void received(int signalNumber);

private:
    void takeSignal();

    OwnedFd m_read;
    QSocketNotifier* m_notifier; // a child, so that it moves with the object
};
