// What the token watcher costs and how quickly the token list follows a
// token: the CPU time of an idle watcher (no slot events) per minute, and the
// time from pulling a token in another process to the model losing its row.
// Runs on the token stand-in with a store of its own.

#include "token_table_controller.h"
#include "token_table_model.h"
#include "token_watcher.h"

#include "qz_pkcs11_ext.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <mutex>
#include <pthread.h>
#include <thread>

namespace {

QString g_store;
// The reader of the one token the store starts with.
QString g_slot;

bool ctl(const QStringList& args, QString* output = nullptr)
{
    QProcess process;
    process.start(QStringLiteral(QZEMU_CTL), QStringList{QStringLiteral("--store"), g_store} + args);
    const bool ok = process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit &&
                    process.exitCode() == 0;
    if (output)
        *output = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    return ok;
}

QString addToken()
{
    QString slot;
    if (!ctl({QStringLiteral("add-reader")}, &slot) ||
        !ctl({QStringLiteral("add-token"), QStringLiteral("--slot-id"), slot}))
        return QString();
    return slot;
}

double processCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

bool processEventsUntil(const std::function<bool()>& condition, int deadlineMsecs)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > deadlineMsecs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

double threadCpuSeconds(pthread_t thread)
{
    clockid_t clock{};
    timespec now{};
    if (pthread_getcpuclockid(thread, &clock) != 0 || clock_gettime(clock, &now) != 0)
        return 0;
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// The watcher alone on its thread with one token present and nothing
// happening. The watcher thread's own CPU clock is read, and the process's
// as a cross-check (this thread only sleeps meanwhile).
void BM_IdleWatcherCpuPerMinute(benchmark::State& state)
{
    const double windowSeconds = static_cast<double>(state.range(0));
    for (auto _ : state) {
        TokenWatcher watcher;
        QThread thread;
        watcher.moveToThread(&thread);
        std::atomic<pthread_t> watcherThread{};
        // Connected first, so it runs on the new thread before the loop.
        QObject::connect(&thread, &QThread::started, &watcher, [&] { watcherThread = pthread_self(); },
                         Qt::DirectConnection);
        QObject::connect(&thread, &QThread::started, &watcher, &TokenWatcher::startWatcher);
        watcher.arm();
        thread.start();
        // The first polls report the reader already present.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        watcher.acknowledgeUpdate();
        const double threadBefore = threadCpuSeconds(watcherThread);
        const double processBefore = processCpuSeconds();
        std::this_thread::sleep_for(std::chrono::duration<double>(windowSeconds));
        const double threadCpu = threadCpuSeconds(watcherThread) - threadBefore;
        const double processCpu = processCpuSeconds() - processBefore;
        watcher.stopWatcher();
        thread.wait();
        state.counters["cpu_ms_per_minute"] = threadCpu * 1000.0 * 60.0 / windowSeconds;
        state.counters["core_percent"] = threadCpu * 100.0 / windowSeconds;
        state.counters["process_cpu_ms_per_minute"] = processCpu * 1000.0 * 60.0 / windowSeconds;
    }
}
BENCHMARK(BM_IdleWatcherCpuPerMinute)->Arg(10)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor under the figure above: a thread that only wakes every poll
// interval and does nothing, measured the same way. On a loaded virtual
// machine the wake-ups alone are most of the watcher's cost.
void BM_WakeupFloorCpuPerMinute(benchmark::State& state)
{
    const double windowSeconds = static_cast<double>(state.range(0));
    for (auto _ : state) {
        std::mutex mutex;
        std::condition_variable condition;
        bool stop = false;
        std::thread sleeper([&] {
            std::unique_lock<std::mutex> lock(mutex);
            while (!condition.wait_for(lock, std::chrono::milliseconds(TokenWatcher::kPollIntervalMsecs),
                                       [&] { return stop; })) {
            }
        });
        const double before = threadCpuSeconds(sleeper.native_handle());
        std::this_thread::sleep_for(std::chrono::duration<double>(windowSeconds));
        const double cpu = threadCpuSeconds(sleeper.native_handle()) - before;
        {
            std::lock_guard<std::mutex> lock(mutex);
            stop = true;
        }
        condition.notify_all();
        sleeper.join();
        state.counters["cpu_ms_per_minute"] = cpu * 1000.0 * 60.0 / windowSeconds;
        state.counters["core_percent"] = cpu * 100.0 / windowSeconds;
    }
}
BENCHMARK(BM_WakeupFloorCpuPerMinute)->Arg(10)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// One non-blocking poll of the library with nothing to report: what the
// watcher pays ten times a second.
void BM_OnePoll(benchmark::State& state)
{
    CK_SLOT_ID slot = 0;
    while (C_WaitForSlotEvent(CKF_DONT_BLOCK, &slot, nullptr) == CKR_OK) {
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(C_WaitForSlotEvent(CKF_DONT_BLOCK, &slot, nullptr));
}
BENCHMARK(BM_OnePoll)->Unit(benchmark::kMicrosecond);

// From the control tool being started to pull a token (another process) to
// the model having lost its row; the tool's own run time is reported beside
// it, as it is part of the figure.
void BM_PullToModelChange(benchmark::State& state)
{
    const QString slot = g_slot;
    TokenTableModel model;
    TokenTableController controller(&model);
    controller.startWatching();
    double toolSeconds = 0;
    for (auto _ : state) {
        if (!processEventsUntil([&] { return model.rowCount() == 1; }, 10000)) {
            state.SkipWithError("the token did not appear");
            break;
        }
        QElapsedTimer timer;
        timer.start();
        ctl({QStringLiteral("remove"), QStringLiteral("--slot-id"), slot});
        toolSeconds += static_cast<double>(timer.nsecsElapsed()) / 1e9;
        if (!processEventsUntil([&] { return model.rowCount() == 0; }, 10000)) {
            state.SkipWithError("the model did not follow");
            break;
        }
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
        ctl({QStringLiteral("insert"), QStringLiteral("--slot-id"), slot});
    }
    controller.stopWatching();
    state.counters["tool_ms"] = benchmark::Counter(toolSeconds * 1000.0, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PullToModelChange)->Iterations(30)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir store;
    if (!store.isValid())
        return 1;
    g_store = store.path();
    ::setenv("QZPKCS11_EMULATOR_STORE", g_store.toLocal8Bit().constData(), 1);
    if (!ctl({QStringLiteral("init")}))
        return 1;
    g_slot = addToken();
    if (g_slot.isEmpty())
        return 1;
    CK_C_INITIALIZE_ARGS args = {};
    args.flags = CKF_OS_LOCKING_OK;
    if (C_Initialize(&args) != CKR_OK)
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    C_Finalize(nullptr);
    return 0;
}
