#pragma once

#include "core/load/DataFileLoader.h"

#include <future>
#include <memory>
#include <QFuture>
#include <QString>

class QWidget;

// A load the user waits for only until the file's first records are there: a
// large file's first piece is loaded and handed over (loadFirstPiece), and the
// load of the whole file goes on behind it.
struct FirstRows {
    using Loaded = std::shared_ptr<const DataFile>;
    // The whole file, or, while rest runs, its first records; nothing when the
    // user cancelled before either was there.
    Loaded file;
    // Whether file is the whole file: then rest and done have nothing to say.
    bool whole = true;
    // The whole file once its load has ended; nothing when it was cancelled. It
    // throws what the load threw.
    QFuture<Loaded> rest;
    // Ready once rest is, for a wait with a time limit.
    std::shared_future<void> done;
    std::shared_ptr<LoadProgress> progress;
};

// Loads request's file on the work pool and waits, as runWithProgress does (the
// window taking no input, a progress dialog with Cancel after half a second),
// until its first records or the whole of it are there. Throws what the load
// threw before that.
FirstRows loadFirstRows(QWidget* parent, const QString& label, const LoadRequest& request,
                        std::shared_ptr<LoadProgress> progress);
