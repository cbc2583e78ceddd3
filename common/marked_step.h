#pragma once

#include <QCoreApplication>
#include <QString>

#include <chrono>
#include <functional>

// A short run of system changes that a termination signal must not cut in
// the middle (an account taken out of its policy groups, a tool run, the
// account put back). While one is open, the termination guard holds the
// signal it received and acts on it when the step ends, or when the step's
// own time-out has passed, whichever comes first. A step still open then is
// cut: the guard ends the commands it waits on, every further command of the
// step fails at once (admitCommand throws), and its owner completes the
// change it was making (see Completion), which gets one more time-out of
// the step's. A step that would open after the guard has begun to end the
// program waits for that end instead, and so does any other command: once
// the program is ending, nothing new is started. Open one on the stack
// around the changes; steps may be open on several threads at once.
class MarkedStep
{
    Q_DECLARE_TR_FUNCTIONS(MarkedStep)

public:
    // what: the change, as a person reads it ("the policy groups of user
    // x"), told to whoever signals again while the step is held.
    MarkedStep(std::chrono::milliseconds timeout, const QString& what);
    ~MarkedStep();
    MarkedStep(const MarkedStep&) = delete;
    MarkedStep& operator=(const MarkedStep&) = delete;

    // Whether the guard cut the step at its time-out: its owner completes
    // the change, under a Completion, before the step closes.
    bool wasCut() const;

    // While one lives, the commands its thread starts run also in a cut
    // step: those that complete the change. They are ended with the program
    // when the completion's own time-out has passed.
    class Completion
    {
    public:
        Completion();
        ~Completion();
        Completion(const Completion&) = delete;
        Completion& operator=(const Completion&) = delete;
    };

    // Called by every runner of commands before it starts one. Returns at
    // once while the program is not being ended, and while a held step runs
    // within its time-out. In a cut step it throws DVException (a Completion
    // lets the command start). Otherwise the program is ending: the call
    // never returns, and the guard ends the process meanwhile.
    static void admitCommand(const QString& program);

    // For the termination guard, before it ends anything: returns once no
    // step is open or the latest time-out of the open ones has passed,
    // calling meanwhile on its thread every few tens of milliseconds. From
    // the first call on, no step opens any more. True when steps were still
    // open: they are cut from now on.
    static bool holdEnding(const std::function<void()>& meanwhile = {});
    // After holdEnding() cut steps and their commands were ended: returns
    // once the cut steps have closed or the longest of their time-outs has
    // passed, calling meanwhile as above. From then on no command starts.
    static void awaitCompletion(const std::function<void()>& meanwhile = {});

    // What the open steps change, joined for one line, and how long the
    // guard waits for them at most from now, given how long it takes to end
    // the commands of a cut step. Empty when no step is open.
    struct HeldWork {
        QString what;
        std::chrono::milliseconds atMost{ 0 };
    };
    static HeldWork heldWork(std::chrono::milliseconds stoppingCommands);
};
