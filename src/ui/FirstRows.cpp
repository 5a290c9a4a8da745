#include "ui/FirstRows.h"

#include "core/load/FirstPiece.h"
#include "ui/BackgroundWork.h"

#include <QPromise>
#include <utility>

FirstRows loadFirstRows(QWidget* parent, const QString& label, const LoadRequest& request,
                        std::shared_ptr<LoadProgress> progress) {
    using Loaded = FirstRows::Loaded;
    // The first records, or the whole file when they are not handed over first.
    auto first = std::make_shared<std::promise<std::pair<Loaded, bool>>>();
    std::shared_future<std::pair<Loaded, bool>> firstLoaded = first->get_future().share();
    auto rest = std::make_shared<QPromise<Loaded>>();
    auto done = std::make_shared<std::promise<void>>();
    FirstRows rows;
    rows.rest = rest->future();
    rows.done = done->get_future().share();
    rows.progress = progress;
    rest->start();
    startOnWorkPool([request, progress, first, rest, done] {
        bool handed = false;
        try {
            const Loaded piece = loadFirstPiece(request, progress.get());
            if (piece) {
                first->set_value({piece, false});
                handed = true;
            }
            Loaded whole = loadDataFile(request, progress.get());
            // Another file put in the place of the first meantime: the rows shown
            // are not its first, and stay as they are.
            if (piece && whole && !readFromSameFile(*piece, *whole))
                whole = nullptr;
            if (handed)
                rest->addResult(std::move(whole));
            else
                first->set_value({std::move(whole), true});
        } catch (...) {
            if (handed)
                rest->setException(std::current_exception());
            else
                first->set_exception(std::current_exception());
        }
        rest->finish();
        done->set_value();
    });
    try {
        waitWithProgress(parent, label, *progress, [&firstLoaded](std::chrono::milliseconds wait) {
            return firstLoaded.wait_for(wait) == std::future_status::ready;
        });
    } catch (...) {
        progress->cancel(); // the work holds nothing of the caller's: it ends on its own
        throw;
    }
    std::tie(rows.file, rows.whole) = firstLoaded.get();
    return rows;
}
