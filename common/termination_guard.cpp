#include "termination_guard.h"

#include "logger.h"
#include "marked_step.h"
#include "orphan_reaper.h"
#include "termination_signals.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdlib>
#include <pthread.h>
#include <unistd.h>

namespace {

// Registered once the program is being ended: a thread that calls exit()
// meanwhile (the main thread, on seeing its command killed) waits here
// until the ending thread ends the process with the signal, instead of
// ending it early with a status of its own and leaving commands running.
extern "C" void waitForTheEnd()
{
    for (;;)
        ::pause();
}

} // namespace

TerminationGuard::TerminationGuard()
    : m_descendants(Descendants::Containment::OwnCgroup), m_signals(new TerminationSignals),
      m_reaper(new OrphanReaper(m_descendants))
{
    m_thread.setObjectName(QStringLiteral("TerminationGuard"));
    m_signals->moveToThread(&m_thread);
    m_reaper->moveToThread(&m_thread);
    QObject::connect(m_signals, &TerminationSignals::received, m_signals,
                     [this](int signalNumber) { endWith(signalNumber); }, Qt::DirectConnection);
    // Deleted on its own thread, where its notifier lives.
    QObject::connect(&m_thread, &QThread::finished, m_signals, &QObject::deleteLater);
    QObject::connect(&m_thread, &QThread::finished, m_reaper, &QObject::deleteLater);
    m_thread.start();
}

TerminationGuard::~TerminationGuard()
{
    m_thread.quit();
    m_thread.wait();
}

void TerminationGuard::endWith(int signalNumber) const
{
    std::atexit(waitForTheEnd);
    // Nothing here may wait on a reader of our output.
    logWithoutWaiting(LogWarning, QCoreApplication::translate("TerminationGuard", "Получен сигнал %1: завершение запущенных команд")
                        .arg(signalNumber));
    // A system change under way is finished first, within its own time-out.
    MarkedStep::holdEnding();
    m_descendants.endAll(kEndGraceMsecs);
    // The default action now, on this thread, where the signal is not
    // blocked: the process ends as the signal would have ended it.
    ::signal(signalNumber, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signalNumber);
    ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signalNumber);
    ::_exit(128 + signalNumber);
}
