#pragma once

#include "busy_events.h"

#include <QEventLoop>
#include <QFuture>
#include <QFutureWatcher>
#include <QtConcurrent>

#include <type_traits>
#include <utility>

// Runs a long token operation as a task on Qt's global thread pool while the
// calling (GUI) thread keeps painting, the user's input dropped until the task
// is done (busy_events.h), and hands back the task's result. A DVException thrown
// in the task is thrown again here, on the caller's thread.
template <typename Function>
auto runPoolTask(Function&& function) -> std::invoke_result_t<Function>
{
    using Result = std::invoke_result_t<Function>;
    QFuture<Result> future = QtConcurrent::run(std::forward<Function>(function));
    QFutureWatcher<Result> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(future);
    if (!future.isFinished()) {
        const UserInputDropped dropped;
        loop.exec();
    }
    if constexpr (std::is_void_v<Result>)
        future.waitForFinished();
    else
        return future.result();
}
