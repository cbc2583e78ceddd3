#include "termination_guard.h"

#include "logger.h"
#include "marked_step.h"
#include "termination_signals.h"

#include <QCoreApplication>

#include <csignal>
#include <pthread.h>
#include <unistd.h>

TerminationGuard::TerminationGuard() : m_signals(new TerminationSignals)
{
    m_thread.setObjectName(QStringLiteral("TerminationGuard"));
    m_signals->moveToThread(&m_thread);
    QObject::connect(m_signals, &TerminationSignals::received, m_signals,
                     [this](int signalNumber) { endWith(signalNumber); }, Qt::DirectConnection);
    // Deleted on its own thread, where its notifier lives.
    QObject::connect(&m_thread, &QThread::finished, m_signals, &QObject::deleteLater);
    m_thread.start();
}

TerminationGuard::~TerminationGuard()
{
    m_thread.quit();
    m_thread.wait();
}

void TerminationGuard::endWith(int signalNumber) const
{
    // A system change under way is finished first, within its own time-out.
    MarkedStep::holdEnding();
    log(LogWarning, QCoreApplication::translate("TerminationGuard", "Получен сигнал %1: завершение запущенных команд")
                        .arg(signalNumber));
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
