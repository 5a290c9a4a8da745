#pragma once

#include <chrono>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <QFuture>
#include <QPromise>
#include <QString>
#include <type_traits>

class LoadProgress;
class QWidget;

// Work off the GUI thread, all of it started by startWork on one pool of
// threads. Two ways to wait for it: runWithProgress, where the user waits with a
// progress dialog, and startWatchedWork, whose future a QFutureWatcher watches
// while the window goes on. Progress and cancel travel through a LoadProgress the
// work is given.

// Runs run on a thread of the one pool all work shares. The pool never makes
// work wait for a thread: a load or a sort the user waits for must not queue
// behind a search or the indexing of a followed file's growth.
void startOnWorkPool(std::function<void()> run);

// Starts work on the work pool; the future gives what work returned, or throws
// what it threw.
template <class Work> auto startWork(Work work) -> std::future<std::invoke_result_t<Work&>> {
    using Result = std::invoke_result_t<Work&>;
    // The pool takes a copyable function; the task itself moves.
    auto task = std::make_shared<std::packaged_task<Result()>>(std::move(work));
    std::future<Result> result = task->get_future();
    startOnWorkPool([task] { (*task)(); });
    return result;
}

// Starts work as startWork does, for a QFutureWatcher to watch: the future runs
// from now until work has ended, and its result gives what work returned, or
// throws what it threw.
template <class Work> auto startWatchedWork(Work work) -> QFuture<std::invoke_result_t<Work&>> {
    using Result = std::invoke_result_t<Work&>;
    auto promise = std::make_shared<QPromise<Result>>();
    QFuture<Result> future = promise->future();
    promise->start();
    // The promise carries the result: startWork's own future is not needed.
    startWork([promise, work = std::move(work)]() mutable {
        try {
            promise->addResult(work());
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    return future;
}

// Waits until ready(wait) says the work is done, the window taking no clicks or
// keys meanwhile. Once the work has taken half a second a window-modal progress
// dialog shows label and how far progress is, and its Cancel button cancels
// progress. ready(wait) may wait that long for the work itself; between its
// calls the window repaints, every 10 ms at first (a dialog closed right before,
// such as the open dialog, does not stay on screen), ten times a second later.
void waitWithProgress(QWidget* parent, const QString& label, LoadProgress& progress,
                      const std::function<bool(std::chrono::milliseconds wait)>& ready);

// Runs work through startWork and waits for it as waitWithProgress does; returns
// what work returned, or throws what it threw.
template <class Work>
auto runWithProgress(QWidget* parent, const QString& label, LoadProgress& progress, Work work) {
    auto pending = startWork(std::move(work));
    try {
        waitWithProgress(parent, label, progress, [&pending](std::chrono::milliseconds wait) {
            return pending.wait_for(wait) == std::future_status::ready;
        });
    } catch (...) {
        // Work may hold references to the caller's objects: it ends before they do.
        pending.wait();
        throw;
    }
    return pending.get();
}
