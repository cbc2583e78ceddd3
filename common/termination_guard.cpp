#include "termination_guard.h"

#include "logger.h"
#include "marked_step.h"
#include "orphan_reaper.h"
#include "termination_signals.h"

#include <QCoreApplication>

#include <atomic>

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

// The guard's thread while a guard exists. exit() destroys the program's
// statics (the record of our forks, Qt's own) while other threads still
// run; the guard's thread reaps and reads /proc with them at any moment, so
// it is stopped first.
std::atomic<QThread*> g_guardThread{ nullptr };

extern "C" void stopGuardThread()
{
    if (QThread* const thread = g_guardThread.exchange(nullptr)) {
        thread->quit();
        thread->wait();
    }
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
    // Registered after the statics the thread uses were made (the record of
    // our forks, Qt's own from the application and the reaper's first look),
    // so that exit() runs it before any of them goes.
    g_guardThread = &m_thread;
    std::atexit(stopGuardThread);
}

TerminationGuard::~TerminationGuard()
{
    g_guardThread = nullptr;
    m_thread.quit();
    m_thread.wait();
}

void TerminationGuard::endWith(int signalNumber) const
{
    std::atexit(waitForTheEnd);
    // Nothing here may wait on a reader of our output.
    logWithoutWaiting(LogWarning, QCoreApplication::translate("TerminationGuard", "Получен сигнал %1: завершение запущенных команд")
                        .arg(signalNumber));
    // A system change under way is finished first. One that outlives its
    // hold (a command that hangs) has that command ended and completes what
    // it was setting, as a failed step does, within a time-out more.
    const auto answerSignals = [this] {
        for (const int later : m_signals->takeWaiting())
            tellWhatIsFinished(later);
    };
    if (MarkedStep::holdEnding(answerSignals)) {
        m_descendants.endCommands(kEndGraceMsecs);
        answerSignals();
        MarkedStep::awaitCompletion(answerSignals);
    }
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

void TerminationGuard::tellWhatIsFinished(int signalNumber)
{
    // Ending a cut step's commands takes two graces: asked, then killed.
    const MarkedStep::HeldWork work = MarkedStep::heldWork(std::chrono::milliseconds(2 * kEndGraceMsecs));
    if (work.what.isEmpty())
        return;
    const qint64 seconds = (work.atMost.count() + 999) / 1000;
    logWithoutWaiting(LogWarning,
                      QCoreApplication::translate("TerminationGuard",
                                                  "Получен сигнал %1: программа завершится, закончив %2, не позднее "
                                                  "чем через %3 с")
                          .arg(signalNumber)
                          .arg(work.what)
                          .arg(seconds));
}
