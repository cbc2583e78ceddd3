/*
 * Carries a signal from its handler to the event loop through a pipe. The handler writes the
 * signal's number as one byte, the notifier wakes when the read end has data, and takeSignal emits
 * one Qt signal per byte. The handler finds the pipe through a global, so the pipe must exist
 * before the handlers are installed and the default actions must be back before its write end is
 * closed.
 */
#include "termination_signals.h"

#include "dvexception.h"

#include <QCoreApplication>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kHandledSignals[] = { SIGTERM, SIGINT, SIGHUP };

// The write end, for the handler; -1 while no instance exists.
volatile sig_atomic_t g_writeEnd = -1;

extern "C" void onTerminationSignal(int signalNumber)
{
    // The handler can interrupt code that is about to look at errno, and write may change it.
    const int savedErrno = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    if (g_writeEnd >= 0)
        [[maybe_unused]] const ssize_t ignored = ::write(g_writeEnd, &byte, 1);
    errno = savedErrno;
}

// Makes the pipe, hands its write end to the handler and returns the read end.
int openSignalPipe()
{
    int ends[2];
    // Non-blocking matters at both ends: a full pipe must not hang the handler, and the loop in
    // takeSignal must stop once the pipe is empty.
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        throw DVException(QCoreApplication::translate("Updater", "Не удалось создать канал для сигналов: %1")
                              .arg(QString::fromLocal8Bit(std::strerror(errno))));
    g_writeEnd = ends[1];
    return ends[0];
}

} // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent), m_read(openSignalPipe())
{
    m_notifier = std::make_unique<QSocketNotifier>(m_read.get(), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &TerminationSignals::takeSignal);

    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signalNumber : kHandledSignals)
        ::sigaction(signalNumber, &action, nullptr);
}

TerminationSignals::~TerminationSignals()
{
    for (const int signalNumber : kHandledSignals)
        ::signal(signalNumber, SIG_DFL);
    const int writeEnd = g_writeEnd;
    g_writeEnd = -1;
    ::close(writeEnd);
}

void TerminationSignals::takeSignal()
{
    unsigned char byte = 0;
    while (::read(m_read.get(), &byte, 1) == 1)
        emit received(byte);
}
