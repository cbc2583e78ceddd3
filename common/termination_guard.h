#pragma once

#include "descendants.h"

#include <QThread>

class OrphanReaper;
class TerminationSignals;

// Keeps the commands a program runs from outliving it when a termination
// signal ends it. Each command leads a session of its own (see
// GroupLeaderProcess), so neither a signal sent to the program nor Ctrl+C in
// its terminal reaches them. With a guard alive, such a signal first ends
// every process the program started since the guard was made, however far
// it went from its parent (see Descendants), then ends the program with that
// same signal, so that its exit status says so. The signal is taken on a
// thread of the guard's own: it is acted on while the main thread waits
// without events or is busy; that thread also reaps the orphans that come
// back to the program (see OrphanReaper). One per process, made before any
// command runs. A signal that comes while the program is being ended is
// answered with one line saying what it is finishing (see MarkedStep).
class TerminationGuard
{
public:
    TerminationGuard();
    ~TerminationGuard();
    TerminationGuard(const TerminationGuard&) = delete;
    TerminationGuard& operator=(const TerminationGuard&) = delete;

    // How long the commands have between the request to end and being killed.
    static constexpr int kEndGraceMsecs = 3000;

private:
    [[noreturn]] void endWith(int signalNumber) const;
    // One line for a signal that comes while a step is held: what the
    // program finishes before it ends, and for how long at most.
    static void tellWhatIsFinished(int signalNumber);

    const Descendants m_descendants;
    QThread m_thread;
    TerminationSignals* m_signals; // lives on m_thread, which deletes it as it ends
    OrphanReaper* m_reaper;        // likewise
};
