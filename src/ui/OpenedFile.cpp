/*
 * Keeps one data file on show in the grid and moves it between being counted, followed, outdated
 * and let go. show() and showFirst() put a file in the model; follow() clears the notices and has
 * the follower watch it. While m_counting is set, m_rows holds the load still running, and that
 * count ends either in restLoaded(), which takes in its result, or in stopCounting(), which drops
 * it. Growth from the follower and the rest of a counted file both reach the grid through
 * showGrown().
 */
#include "ui/OpenedFile.h"

#include "core/work/LoadProgress.h"
#include "platform/PlatformError.h"
#include "ui/BackgroundWork.h"
#include "ui/Dialogs.h"
#include "ui/FileFollower.h"
#include "ui/GridModel.h"
#include "ui/GridOrder.h"
#include "ui/RowWindow.h"

#include <QFileInfo>
#include <QKeyEvent>
#include <QTableView>

OpenedFile::OpenedFile(const Parts& parts, Load load, QObject* parent)
    : QObject(parent), m_parts(parts), m_load(std::move(load)), m_follower(new FileFollower(this)) {
    connect(m_follower, &FileFollower::grown, this,
            [this](std::shared_ptr<const DataFile> file) { showGrown(std::move(file)); });
    connect(m_follower, &FileFollower::outdated, this, [this](FileChange change) {
        m_change = change;
        if (change == FileChange::Changed)
            m_parts.model->readRowsAgain(); // the file no longer gives the rows it had
        m_parts.reload->show();
        emit outdated();
    });
    connect(&m_rest, &QFutureWatcher<FirstRows::Loaded>::finished, this, [this] {
        // The count may have ended before this signal is handled: cancelCounting and
        // waitForAllRows take in the rest themselves, and stopCounting drops it. m_counting is
        // then false and nothing runs. The second test turns away a signal that comes while the
        // future now watched is still running.
        if (m_counting && m_rest.future().isFinished())
            runHandler([this] { restLoaded(); });
    });
    m_parts.stopCounting->hide();
    m_parts.grid->installEventFilter(this);
}

OpenedFile::~OpenedFile() {
    // The load holds nothing of the window's: cancelled, it ends on its own.
    if (m_counting)
        m_rows.progress->cancel();
}

void OpenedFile::show(std::shared_ptr<const DataFile> file, const LoadRequest& request,
                      int filledColumns) {
    // The old load has to end before the model gets another file, or its rest could be taken for
    // growth of the new one.
    stopCounting();
    m_parts.model->showFile(std::move(file), filledColumns);
    m_parts.order->reset();
    // Set before follow(), which passes m_request on to the follower. Forgetting m_released makes
    // a later restore() answer Nothing, since another file is now on show.
    m_request = request;
    m_released.reset();
    follow();
}

void OpenedFile::showFirst(FirstRows rows, const LoadRequest& request, int filledColumns) {
    const bool whole = rows.whole;
    show(rows.file, request, filledColumns);
    if (whole)
        return;
    // Followed once it is all counted: growth seen meanwhile is the rest itself.
    m_follower->follow(nullptr);
    // Stored only after show(), whose calls of stopCounting() would otherwise cancel this very
    // load and empty m_rows.
    m_rows = std::move(rows);
    m_counting = true;
    m_parts.stopCounting->show();
    // Watched last, with m_counting already set, as the finished handler does nothing without it.
    m_rest.setFuture(m_rows.rest);
}

void OpenedFile::follow() {
    stopCounting();
    m_cutShort = false;
    m_change.reset();
    m_parts.reload->hide();
    m_follower->follow(m_parts.model->file(), m_request);
}

void OpenedFile::cancelCounting() {
    if (!m_counting)
        return;
    // cancel() only asks the load to end, so its end is awaited. A load that got through before it
    // saw the request still gives the whole file, which restLoaded() then shows.
    m_rows.progress->cancel();
    m_rows.done.wait();
    restLoaded();
}

void OpenedFile::stopCounting() {
    if (!m_counting)
        return;
    m_rows.progress->cancel();
    m_rows.done.wait();
    // Unlike cancelCounting(), this drops the result: no rows are added, countEnded is not
    // emitted, and a finished signal still to come finds m_counting false.
    m_counting = false;
    m_parts.stopCounting->hide();
    m_rows = FirstRows();
}

void OpenedFile::waitForAllRows() {
    if (!m_counting)
        return;
    const std::shared_future<void> done = m_rows.done;
    waitWithProgress(
        m_parts.grid,
        QStringLiteral("Counting the rows of %1 ...").arg(QFileInfo(m_request.path).fileName()),
        *m_rows.progress, [&done](std::chrono::milliseconds wait) {
            return done.wait_for(wait) == std::future_status::ready;
        });
    // Tested again, so that a rest already taken in by the finished handler during the wait is not
    // taken in twice.
    if (m_counting)
        restLoaded();
}

void OpenedFile::restLoaded() {
    // The load is moved out and the counting state cleared before any signal goes out, so that a
    // slot on grown or countEnded finds counting() false and may show another file.
    const FirstRows rows = std::move(m_rows);
    m_rows = FirstRows();
    m_counting = false;
    m_parts.stopCounting->hide();
    rows.done.wait(); // the future has ended: this is at once
    std::shared_ptr<const DataFile> whole;
    std::exception_ptr failure;
    try {
        // result() throws what the load threw. The exception is held back until the buttons are
        // set and countEnded is emitted, then passed on to whoever called.
        whole = rows.rest.result();
    } catch (...) {
        failure = std::current_exception();
    }
    if (whole) {
        showGrown(whole);
        m_follower->follow(whole, m_request);
    } else {
        // Cancelled or failed: the rows counted stay, the rest is a new load away.
        m_cutShort = true;
        m_parts.reload->show();
    }
    emit countEnded();
    if (failure)
        std::rethrow_exception(failure);
}

bool OpenedFile::eventFilter(QObject* watched, QEvent* event) {
    // A jump to the last row goes past the rows counted: it waits for the rest.
    if (m_counting && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_End && (key->modifiers() & Qt::ControlModifier))
            runHandler([this] { waitForAllRows(); });
    }
    // The key is not swallowed: the grid gets it after the wait and jumps to the last row it then
    // has.
    return QObject::eventFilter(watched, event);
}

void OpenedFile::showGrown(std::shared_ptr<const DataFile> file) {
    // A view at the end follows the file as it grows.
    const bool atEnd = m_parts.rows->atEnd();
    // Fetched before the model changes files, as grown hands on both. atEnd is asked early for the
    // same reason: once rows are added, the old last row is no longer the end.
    const auto before = m_parts.model->file();
    m_parts.model->showGrownFile(file);
    m_parts.order->takeInGrowth(); // a sorted or filtered view takes in its new records
    emit grown(before, file);
    if (atEnd)
        m_parts.rows->showEnd();
}

void OpenedFile::releaseIfLarge(std::size_t largeFileSize) {
    stopCounting();
    const auto file = m_parts.model->file();
    // The limit itself counts as large: with largeFileSize 1000, a text of 1000 bytes is let go
    // and one of 999 stays.
    if (!file || file->textSize() < largeFileSize)
        return;
    // Cut columns and widths are read while the model still has its columns. m_request is left
    // alone, as restore() loads with it.
    Released released;
    released.filledColumns = m_parts.model->filledColumns();
    for (int c = 0; c < m_parts.model->columnCount(); ++c)
        released.widths.push_back(m_parts.grid->columnWidth(c));
    m_released = std::move(released);
    m_parts.model->clearRows(0);
}

OpenedFile::Restored OpenedFile::restore() {
    if (!m_released)
        return Restored::Nothing;
    const Released released = *m_released;
    // Forgotten before the load, so that a failed attempt is not repeated: a second call answers
    // Nothing.
    m_released.reset();
    std::shared_ptr<const DataFile> file;
    try {
        LoadProgress progress;
        file = m_load(m_request, progress);
    } catch (const PlatformError&) {
        // Gone as well.
    }
    // A load the user cancelled returns nullptr and ends here just as a PlatformError does; other
    // exceptions go on to the caller.
    if (!file)
        return Restored::Gone;
    m_parts.model->showFile(file, released.filledColumns);
    m_parts.order->reset();
    follow();
    // Widths come last, when the model has its columns again for them to apply to.
    for (int c = 0; c < int(released.widths.size()); ++c)
        m_parts.grid->setColumnWidth(c, released.widths[std::size_t(c)]);
    return Restored::Shown;
}
