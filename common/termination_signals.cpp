#include "termination_signals.h"

#include "dvexception.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kHandledSignals[] = { SIGTERM, SIGINT, SIGHUP, SIGQUIT };
constexpr int kHandledCount = sizeof kHandledSignals / sizeof kHandledSignals[0];

// The write end, for the handler; -1 while no instance exists.
volatile sig_atomic_t g_writeEnd = -1;
// The process the pipe belongs to: a child forked by Qt that gets a signal
// before its exec still runs this handler, and must not report the signal
// to its parent as if the parent had received it.
volatile sig_atomic_t g_owner = 0;
// The dispositions found, restored by the destructor.
struct sigaction g_previous[kHandledCount];

extern "C" void onTerminationSignal(int signalNumber)
{
    const int savedErrno = errno;
    if (::getpid() != g_owner) {
        // The default, as after the exec that has not happened yet.
        ::signal(signalNumber, SIG_DFL);
        ::raise(signalNumber);
        errno = savedErrno;
        return;
    }
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    if (g_writeEnd >= 0)
        [[maybe_unused]] const ssize_t ignored = ::write(g_writeEnd, &byte, 1);
    errno = savedErrno;
}

// Makes the pipe, hands its write end to the handler and returns the read end.
int openSignalPipe()
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        throw DVException(QCoreApplication::translate("TerminationSignals", "Не удалось создать канал для сигналов: %1")
                              .arg(QString::fromLocal8Bit(std::strerror(errno))));
    g_owner = ::getpid();
    g_writeEnd = ends[1];
    return ends[0];
}

} // namespace

TerminationSignals::TerminationSignals(QObject* parent)
    : QObject(parent), m_read(openSignalPipe()), m_notifier(new QSocketNotifier(m_read.get(), QSocketNotifier::Read, this))
{
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::takeSignal);

    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < kHandledCount; ++i) {
        ::sigaction(kHandledSignals[i], nullptr, &g_previous[i]);
        if (g_previous[i].sa_handler != SIG_IGN)
            ::sigaction(kHandledSignals[i], &action, nullptr);
    }
}

TerminationSignals::~TerminationSignals()
{
    for (int i = 0; i < kHandledCount; ++i)
        ::sigaction(kHandledSignals[i], &g_previous[i], nullptr);
    const int writeEnd = g_writeEnd;
    g_writeEnd = -1;
    ::close(writeEnd);
}

QList<int> TerminationSignals::takeWaiting()
{
    QList<int> waiting;
    unsigned char byte = 0;
    while (::read(m_read.get(), &byte, 1) == 1)
        waiting << byte;
    return waiting;
}

void TerminationSignals::takeSignal()
{
    // One at a time: a receiver that ends the program on the first leaves
    // the others in the pipe for takeWaiting().
    unsigned char byte = 0;
    while (::read(m_read.get(), &byte, 1) == 1)
        emit received(byte);
}
