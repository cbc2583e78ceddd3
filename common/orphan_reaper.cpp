#include "orphan_reaper.h"

#include "descendants.h"
#include "dvexception.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The write end, for the handler; -1 while no instance exists.
volatile sig_atomic_t g_wakeEnd = -1;
// The disposition found, called after ours and restored by the destructor.
struct sigaction g_previous;

extern "C" void onChildSignal(int signalNumber, siginfo_t* info, void* context)
{
    const int savedErrno = errno;
    if (g_wakeEnd >= 0) {
        const char byte = 0;
        [[maybe_unused]] const ssize_t ignored = ::write(g_wakeEnd, &byte, 1);
    }
    errno = savedErrno;
    if (g_previous.sa_flags & SA_SIGINFO)
        g_previous.sa_sigaction(signalNumber, info, context);
    else if (g_previous.sa_handler != SIG_DFL && g_previous.sa_handler != SIG_IGN)
        g_previous.sa_handler(signalNumber);
}

int openWakePipe()
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        throw DVException(QCoreApplication::translate("TerminationSignals", "Не удалось создать канал для сигналов: %1")
                              .arg(QString::fromLocal8Bit(std::strerror(errno))));
    g_wakeEnd = ends[1];
    return ends[0];
}

} // namespace

OrphanReaper::OrphanReaper(const Descendants& descendants, QObject* parent)
    : QObject(parent), m_descendants(descendants), m_read(openWakePipe()),
      m_notifier(new QSocketNotifier(m_read.get(), QSocketNotifier::Read, this))
{
    connect(m_notifier, &QSocketNotifier::activated, this, &OrphanReaper::reap);
    struct sigaction action {};
    action.sa_sigaction = onChildSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_SIGINFO | SA_NOCLDSTOP;
    ::sigaction(SIGCHLD, &action, &g_previous);
    // Those that ended before the handler was there.
    m_descendants.reapOrphans();
}

OrphanReaper::~OrphanReaper()
{
    // A handler made after ours (QProcess's) passes the signal on to ours,
    // which then only passes it on further: putting the old one back would
    // take that handler away.
    struct sigaction current {};
    ::sigaction(SIGCHLD, nullptr, &current);
    if ((current.sa_flags & SA_SIGINFO) && current.sa_sigaction == onChildSignal)
        ::sigaction(SIGCHLD, &g_previous, nullptr);
    const int wakeEnd = g_wakeEnd;
    g_wakeEnd = -1;
    ::close(wakeEnd);
}

void OrphanReaper::reap()
{
    char bytes[64];
    while (::read(m_read.get(), bytes, sizeof bytes) > 0) {
    }
    m_descendants.reapOrphans();
}
