#include "ui/BackgroundWork.h"

#include "core/work/LoadProgress.h"

#include <limits>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QThreadPool>

namespace {

// More threads than pieces of work ever run at once (a wait, a search, a growth
// being indexed); a thread ends after half a minute without work.
class WorkPool : public QThreadPool {
public:
    static constexpr int kMostThreads = 16;
    WorkPool() { setMaxThreadCount(kMostThreads); }
};

} // namespace

void startOnWorkPool(std::function<void()> run) {
    static WorkPool pool;
    pool.start(std::move(run));
}

void waitWithProgress(QWidget* parent, const QString& label, LoadProgress& progress,
                      const std::function<bool(std::chrono::milliseconds wait)>& ready) {
    using namespace std::chrono_literals;
    constexpr qint64 kShowProgressAfterMs = 500;
    constexpr qint64 kQuickRepaintsMs = 100;
    QElapsedTimer clock;
    clock.start();
    // What the window has to repaint (where a dialog just closed) is painted
    // before the first wait, and then every 10 ms for a while: the system's word
    // that a part of the window is to be painted may come a little later.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    const auto nextWait = [&clock] { return clock.elapsed() < kQuickRepaintsMs ? 10ms : 100ms; };
    if (ready(nextWait()))
        return;
    QProgressDialog dialog(label, QStringLiteral("Cancel"), 0, 100, parent);
    dialog.setWindowTitle(parent->window()->windowTitle());
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setAutoReset(false);
    dialog.setAutoClose(false);
    // Shown below once the work has taken half a second, not by the dialog's own guess.
    dialog.setMinimumDuration(std::numeric_limits<int>::max());
    dialog.setValue(0);
    QObject::connect(&dialog, &QProgressDialog::canceled, &dialog,
                     [&progress] { progress.cancel(); });
    // Both cores may be busy: the dialog is brought up to date ten times a second,
    // in whole percents, so that painting it takes little from them.
    while (!ready(nextWait())) {
        if (!dialog.isVisible() && clock.elapsed() >= kShowProgressAfterMs)
            dialog.show();
        dialog.setValue(progress.permille() / 10);
        // Until the dialog is up, the window takes no clicks or keys.
        QCoreApplication::processEvents(dialog.isVisible() ? QEventLoop::AllEvents
                                                           : QEventLoop::ExcludeUserInputEvents);
    }
}
