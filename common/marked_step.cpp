#include "marked_step.h"

#include "dvexception.h"

#include <QStringList>

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>

namespace {

using Clock = std::chrono::steady_clock;

// Between two calls of the guard's meanwhile while it waits.
constexpr auto kSlice = std::chrono::milliseconds(50);

struct OpenStep {
    Clock::time_point deadline;
    std::chrono::milliseconds timeout;
    QString what;
};

// The open steps and how far the guard has come in ending the program: one
// state per process, shared by every thread and the guard's.
struct StepState {
    std::mutex mutex;
    std::condition_variable changed;
    std::map<const MarkedStep*, OpenStep> open;
    bool ending = false;
    bool cut = false;
    // The cut steps' completion: its deadline once the guard waits for it,
    // and whether that wait is over.
    Clock::time_point completionDeadline = Clock::time_point::max();
    bool over = false;

    Clock::time_point latestDeadline() const
    {
        Clock::time_point latest = Clock::time_point::min();
        for (const auto& step : open)
            latest = std::max(latest, step.second.deadline);
        return latest;
    }

    std::chrono::milliseconds longestTimeout() const
    {
        std::chrono::milliseconds longest{ 0 };
        for (const auto& step : open)
            longest = std::max(longest, step.second.timeout);
        return longest;
    }

    // Waits for a change until the earlier of the deadline and one slice,
    // then calls meanwhile without the lock held.
    void waitSlice(std::unique_lock<std::mutex>& lock, Clock::time_point deadline,
                   const std::function<void()>& meanwhile)
    {
        changed.wait_until(lock, std::min(deadline, Clock::now() + kSlice));
        if (!meanwhile)
            return;
        lock.unlock();
        meanwhile();
        lock.lock();
    }
};

StepState& state()
{
    static StepState shared;
    return shared;
}

// Completions open on this thread.
thread_local int t_completions = 0;

} // namespace

MarkedStep::MarkedStep(std::chrono::milliseconds timeout, const QString& what)
{
    StepState& shared = state();
    std::unique_lock<std::mutex> lock(shared.mutex);
    // The program is being ended: starting changes now would leave them
    // half done. The guard ends the process while this waits.
    shared.changed.wait(lock, [&shared] { return !shared.ending; });
    shared.open.emplace(this, OpenStep{ Clock::now() + timeout, timeout, what });
}

MarkedStep::~MarkedStep()
{
    StepState& shared = state();
    {
        const std::lock_guard<std::mutex> lock(shared.mutex);
        shared.open.erase(this);
    }
    shared.changed.notify_all();
}

bool MarkedStep::wasCut() const
{
    StepState& shared = state();
    const std::lock_guard<std::mutex> lock(shared.mutex);
    return shared.cut;
}

MarkedStep::Completion::Completion()
{
    ++t_completions;
}

MarkedStep::Completion::~Completion()
{
    --t_completions;
}

void MarkedStep::admitCommand(const QString& program)
{
    StepState& shared = state();
    std::unique_lock<std::mutex> lock(shared.mutex);
    if (!shared.ending)
        return;
    if (!shared.open.empty() && !shared.over) {
        const bool held = !shared.cut && Clock::now() < shared.latestDeadline();
        if (held || t_completions > 0)
            return;
        // Thrown, not waited on: the step ends the way a failed one does,
        // and its owner completes the change.
        lock.unlock();
        throw DVException(tr("Программа завершается: команда %1 не запущена").arg(program));
    }
    // The guard is ending the program and waits for nothing of ours: a
    // command started now would be killed half way through its work.
    shared.changed.wait(lock, [] { return false; });
}

bool MarkedStep::holdEnding(const std::function<void()>& meanwhile)
{
    StepState& shared = state();
    std::unique_lock<std::mutex> lock(shared.mutex);
    shared.ending = true;
    while (!shared.open.empty()) {
        const Clock::time_point latest = shared.latestDeadline();
        if (Clock::now() >= latest) {
            shared.cut = true;
            return true;
        }
        shared.waitSlice(lock, latest, meanwhile);
    }
    return false;
}

void MarkedStep::awaitCompletion(const std::function<void()>& meanwhile)
{
    StepState& shared = state();
    std::unique_lock<std::mutex> lock(shared.mutex);
    shared.completionDeadline = Clock::now() + shared.longestTimeout();
    while (!shared.open.empty() && Clock::now() < shared.completionDeadline)
        shared.waitSlice(lock, shared.completionDeadline, meanwhile);
    shared.over = true;
}

MarkedStep::HeldWork MarkedStep::heldWork(std::chrono::milliseconds stoppingCommands)
{
    StepState& shared = state();
    const std::lock_guard<std::mutex> lock(shared.mutex);
    HeldWork work;
    if (shared.open.empty() || shared.over)
        return work;
    QStringList what;
    for (const auto& step : shared.open)
        what << step.second.what;
    what.removeDuplicates();
    work.what = what.join(QStringLiteral("; "));
    const Clock::time_point now = Clock::now();
    // Held: the rest of the hold, the cut step's commands ended, its
    // completion. Cut: the rest of the completion's time.
    const Clock::time_point end = shared.cut && shared.completionDeadline != Clock::time_point::max()
                                      ? shared.completionDeadline
                                      : std::max(now, shared.latestDeadline()) + stoppingCommands +
                                            shared.longestTimeout();
    work.atMost = std::chrono::duration_cast<std::chrono::milliseconds>(std::max(end, now) - now);
    return work;
}
