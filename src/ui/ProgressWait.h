#pragma once

#include <chrono>
#include <functional>
#include <future>
#include <QString>

class LoadProgress;
class QWidget;

// Waits until ready() says the work is done, the window taking no clicks or keys
// meanwhile. Once the work has taken half a second a window-modal progress dialog
// shows label and how far progress is, and its Cancel button cancels progress.
// ready() is asked about ten times a second and may wait that long itself.
void waitWithProgress(QWidget* parent, const QString& label, LoadProgress& progress,
                      const std::function<bool()>& ready);

// Runs work on a thread of its own and waits for it as waitWithProgress does;
// returns what work returned, or throws what it threw.
template <class Work>
auto runWithProgress(QWidget* parent, const QString& label, LoadProgress& progress, Work work) {
    using namespace std::chrono_literals;
    auto pending = std::async(std::launch::async, std::move(work));
    waitWithProgress(parent, label, progress,
                     [&pending] { return pending.wait_for(100ms) == std::future_status::ready; });
    return pending.get();
}
