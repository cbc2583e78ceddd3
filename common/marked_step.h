#pragma once

#include <chrono>

// A short run of system changes that a termination signal must not cut in
// the middle (an account taken out of its policy groups, a tool run, the
// account put back). While one is open, the termination guard holds the
// signal it received and acts on it when the step ends, or when the step's
// own time-out has passed, whichever comes first; a step that would open
// after the guard has begun to end the program waits for that end instead,
// so nothing new is started. Open one on the stack around the changes; steps
// may be open on several threads at once.
class MarkedStep
{
public:
    explicit MarkedStep(std::chrono::milliseconds timeout);
    ~MarkedStep();
    MarkedStep(const MarkedStep&) = delete;
    MarkedStep& operator=(const MarkedStep&) = delete;

    // For the termination guard, before it ends anything: returns once no
    // step is open or the latest time-out of the open ones has passed. From
    // the first call on, no step opens any more.
    static void holdEnding();

private:
    const std::chrono::steady_clock::time_point m_deadline;
};
