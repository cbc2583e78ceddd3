#include "marked_step.h"

#include <condition_variable>
#include <mutex>
#include <set>

namespace {

// The open steps' deadlines and whether the program is being ended: one
// state per process, shared by every thread and the guard's.
struct StepState {
    std::mutex mutex;
    std::condition_variable changed;
    std::multiset<std::chrono::steady_clock::time_point> deadlines;
    bool ending = false;
};

StepState& state()
{
    static StepState shared;
    return shared;
}

} // namespace

MarkedStep::MarkedStep(std::chrono::milliseconds timeout) : m_deadline(std::chrono::steady_clock::now() + timeout)
{
    StepState& shared = state();
    std::unique_lock<std::mutex> lock(shared.mutex);
    // The program is being ended: starting changes now would leave them
    // half done. The guard ends the process while this waits.
    shared.changed.wait(lock, [&shared] { return !shared.ending; });
    shared.deadlines.insert(m_deadline);
}

MarkedStep::~MarkedStep()
{
    StepState& shared = state();
    {
        const std::lock_guard<std::mutex> lock(shared.mutex);
        shared.deadlines.erase(shared.deadlines.find(m_deadline));
    }
    shared.changed.notify_all();
}

void MarkedStep::holdEnding()
{
    StepState& shared = state();
    std::unique_lock<std::mutex> lock(shared.mutex);
    shared.ending = true;
    while (!shared.deadlines.empty()) {
        const std::chrono::steady_clock::time_point latest = *shared.deadlines.rbegin();
        if (shared.changed.wait_until(lock, latest) == std::cv_status::timeout
            && std::chrono::steady_clock::now() >= latest)
            return;
    }
}
