#pragma once

#include "owned_fd.h"

#include <QObject>
#include <QSocketNotifier>

#include <memory>

// Turns SIGTERM, SIGINT and SIGHUP into a Qt signal on the event loop, so
// that a client asked to end (by an administrator, or by the configurator's
// own time-out) still ends its install script's process group and removes
// its download folder instead of dying with both left behind. The handler
// only writes the signal's number into a pipe; everything else happens in
// the event loop. One instance per process; the handlers are restored to
// the default when it goes.
class TerminationSignals : public QObject
{
    Q_OBJECT

public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

signals:
    void received(int signalNumber);

private:
    void takeSignal();

    OwnedFd m_read;
    std::unique_ptr<QSocketNotifier> m_notifier;
};
