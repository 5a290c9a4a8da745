/*
 * Gives a table view its actions and carries them out: copying, exporting, searching, going to a
 * row and zooming. The constructor ties the actions, the find bar and the model's signals to
 * handlers here. Large copies and exports run through runWithProgress, while a search runs in the
 * background, reports through a future watcher, and is checked against the rows then shown before
 * its result is used. What the search reads sits in one Search object, owned by m_running from
 * find until searchFinished or stopSearch takes it. Columns are counted both by model column and
 * by place among those shown; shownColumns maps a place to its model column.
 */
#include "ui/GridTools.h"

#include "core/rows/RowExport.h"
#include "core/rows/ShownSearch.h"
#include "core/work/LoadProgress.h"
#include "platform/AtomicFile.h"
#include "platform/FileReader.h"
#include "ui/BackgroundWork.h"
#include "ui/CaptionMenu.h"
#include "ui/ColumnLayout.h"
#include "ui/Dialogs.h"
#include "ui/ExportDialog.h"
#include "ui/FindBar.h"
#include "ui/FrozenColumns.h"
#include "ui/GridModel.h"
#include "ui/RowWindow.h"

#include <array>
#include <climits>
#include <cmath>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLocale>
#include <QSignalBlocker>
#include <QTableView>
#include <QWheelEvent>
#include <vector>

namespace {

// Kept in ascending order, so that a step up the array is a larger zoom. m_zoomStep is an index
// into it, from 0 to 11.
constexpr std::array kZoomPercents{50, 67, 80, 90, 100, 110, 125, 150, 175, 200, 250, 300};
// Index 4 is 100 percent, the zoom at which the designed font and row height hold unchanged; an
// entry put in below 100 moves this index too.
constexpr int kDesignedZoomStep = 4;

// Copies of fewer rows than this are quick enough to make without a thread.
constexpr qsizetype kRowsCopiedAtOnce = 20'000;

} // namespace

// A search on its way: what it looks through, and its progress.
struct GridTools::Search {
    // Shared, so that the file outlives the search even when the model moves on to another.
    // Holding it also makes the pointer comparison in searchFinished sound: no new file can take
    // the same address meanwhile.
    std::shared_ptr<const DataFile> file;
    std::shared_ptr<const RowOrder> order; // the rows shown, when not the file's
    CellQuery query;
    SearchDirection direction;
    // Touched from two sides: the search reports to it as it runs, while the GUI thread reads it
    // for the find bar and cancels through it.
    LoadProgress progress;
};

// The members are set up in the order the class declares them, not the order written here.
// m_layout must stay declared before m_rows and m_frozen, which are built from it, and m_frozen
// before m_frozenViewport, which is taken from it.
GridTools::GridTools(QTableView* grid, GridModel* model, FindBar* findBar)
    : QObject(grid), m_grid(grid), m_viewport(grid->viewport()), m_model(model),
      m_layout(new ColumnLayout(grid, model)), m_rows(new RowWindow(grid, model, m_layout)),
      m_captionMenu(new CaptionMenu(grid->horizontalHeader())),
      m_frozen(new FrozenColumns(grid, m_layout)), m_frozenViewport(m_frozen->view()->viewport()),
      m_findBar(findBar), m_zoomStep(kDesignedZoomStep) {
    m_layout->offerIn(m_captionMenu);
    m_captionMenu->attach(m_frozen->captions());
    // Must come before the event filters and offerExport below, which use m_copy and m_export.
    createActions();
    m_grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    m_grid->installEventFilter(this);
    m_viewport->installEventFilter(this);
    m_frozenViewport->installEventFilter(this);
    connect(&m_search, &QFutureWatcher<SearchOutcome>::finished, this, &GridTools::searchFinished);
    // The find bar turns busy at the first tick, so a search that ends within 100 ms shows no
    // progress at all. find starts the timer and searchFinished stops it.
    m_searchProgress.setInterval(100);
    connect(&m_searchProgress, &QTimer::timeout, this, [this] {
        m_findBar->setBusy(true);
        // After stopSearch m_running is already empty while the timer may still tick until
        // searchFinished is called; the bar then shows 0.
        m_findBar->setProgress(m_running ? m_running->progress.permille() : 0);
    });
    connect(m_findBar, &FindBar::findRequested, this, [this](SearchDirection direction) {
        runHandler([this, direction] { find(direction); });
    });
    connect(m_findBar, &FindBar::cancelRequested, this, &GridTools::cancelSearch);
    connect(m_findBar, &FindBar::closed, this, [this] {
        cancelSearch();
        m_grid->setFocus(Qt::OtherFocusReason);
    });
    // Row numbers change as the row window moves: only the captions count here.
    connect(m_model, &QAbstractItemModel::headerDataChanged, this,
            [this](Qt::Orientation orientation) {
                if (orientation == Qt::Horizontal)
                    offerColumns();
            });
    connect(m_model, &QAbstractItemModel::columnsInserted, this, &GridTools::offerColumns);
    connect(m_model, &QAbstractItemModel::columnsRemoved, this, &GridTools::offerColumns);
    connect(m_model, &QAbstractItemModel::modelReset, this, &GridTools::offerColumns);
    connect(m_layout, &ColumnLayout::changed, this, &GridTools::offerColumns);
    // The signals tell of later changes; the columns there already are offered by hand.
    offerColumns();
    // A file is shown through a reset, and let go of with the rows cleared.
    connect(m_model, &QAbstractItemModel::modelReset, this, &GridTools::offerExport);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &GridTools::offerExport);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &GridTools::offerExport);
    connect(m_model, &QAbstractItemModel::dataChanged, this, &GridTools::offerExport);
    offerExport();
}

GridTools::~GridTools() {
    // The search works on a raw pointer to what m_running owns, and destroying a future watcher
    // does not wait for its work. So the wait has to happen here, before the members go.
    stopSearch();
}

// Makes an action owned by the grid and adds it there, which also puts it in the context menu, in
// the order of the calls. The shortcut works wherever the focus is in the window, unless the
// caller narrows it afterwards, as the copy actions do.
QAction* GridTools::addAction(const QString& text, const QList<QKeySequence>& keys,
                              const std::function<void()>& handler) {
    auto* action = new QAction(text, m_grid);
    action->setShortcuts(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    connect(action, &QAction::triggered, this, [handler] { runHandler(handler); });
    m_grid->addAction(action);
    return action;
}

void GridTools::createActions() {
    using Keys = QList<QKeySequence>;
    m_copy =
        addAction(QStringLiteral("&Copy"), {QKeySequence::Copy}, [this] { copySelection(false); });
    // The grid's own keys, Ctrl+C among them, would copy only the current cell.
    m_copy->setShortcutContext(Qt::WidgetShortcut);
    m_copyWithCaptions = addAction(QStringLiteral("Copy with C&aptions"),
                                   {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C)},
                                   [this] { copySelection(true); });
    // With the grid's own focus required, a text field in the same window keeps this key for
    // itself.
    m_copyWithCaptions->setShortcutContext(Qt::WidgetShortcut);
    m_export = addAction(QStringLiteral("&Export Shown Rows..."),
                         {QKeySequence(Qt::CTRL | Qt::Key_E)}, [this] { exportShown(); });
    auto* separator = new QAction(m_grid);
    separator->setSeparator(true);
    m_grid->addAction(separator);
    addAction(QStringLiteral("&Find..."), {QKeySequence::Find}, [this] { m_findBar->open(); });
    addAction(QStringLiteral("Find &Next"), {QKeySequence::FindNext},
              [this] { find(SearchDirection::Forward); });
    addAction(QStringLiteral("Find &Previous"), {QKeySequence::FindPrevious},
              [this] { find(SearchDirection::Backward); });
    addAction(QStringLiteral("&Go to Row..."), {QKeySequence(Qt::CTRL | Qt::Key_G)},
              [this] { askForRow(); });
    // The action is already toggled when it reports being triggered, so isChecked gives the new
    // state. m_rowNumbers is read at that time, not when the handler is made, so it is set by
    // then.
    m_rowNumbers = addAction(QStringLiteral("&Row Numbers"), {}, [this] {
        m_grid->verticalHeader()->setVisible(m_rowNumbers->isChecked());
    });
    m_rowNumbers->setCheckable(true);
    m_rowNumbers->setChecked(true);
    // setChecked does not trigger the action, so the handler above has not run: the header is
    // shown here to agree with the check mark.
    m_grid->verticalHeader()->setVisible(true);
    addAction(QStringLiteral("Zoom &In"),
              Keys{QKeySequence::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Equal)},
              [this] { zoomBy(1); });
    addAction(QStringLiteral("Zoom &Out"), {QKeySequence::ZoomOut}, [this] { zoomBy(-1); });
    addAction(QStringLiteral("&Actual Size"), {QKeySequence(Qt::CTRL | Qt::Key_0)},
              [this] { resetZoom(); });
}

std::optional<CellBlock> GridTools::selectedBlock() const {
    return m_rows->selectedBlock();
}

// Puts the selected block on the clipboard as text, with a line of captions on request. Nothing
// selected, or too many rows, leaves the clipboard alone.
void GridTools::copySelection(bool withCaptions) {
    const auto block = selectedBlock();
    if (!block)
        return;
    if (block->rowCount > kMostCopiedRows) {
        showMessage(MessageKind::Warning,
                    QStringLiteral("%L1 rows are selected; at most %L2 rows can be copied at once.")
                        .arg(block->rowCount)
                        .arg(kMostCopiedRows));
        return;
    }
    // The block's columns are places among those shown.
    const std::vector<int> shown = m_layout->shownColumns();
    // Put in the order shown, the same order the reader below gives the cells, so that a caption
    // stands over its own column. With shown {2, 0}, place 0 is model column 2 and place 1 is
    // model column 0.
    QStringList captions;
    for (const int c : shown)
        captions << m_model->caption(c);
    const QStringList* withThese = withCaptions ? &captions : nullptr;
    // Reads one row and rearranges it from model columns to places. The reader and the list are
    // held by value, so the work does not go back to the layout. A row with fewer cells than
    // columns gives empty text for those it lacks, since value() tolerates an index past the end.
    const RowCells rows = [all = m_model->rowReader(), shown](qsizetype row) {
        const QStringList cells = all(row);
        QStringList inPlace;
        for (const int c : shown)
            inPlace << cells.value(c);
        return inPlace;
    };
    LoadProgress progress;
    std::optional<QString> text;
    if (block->rowCount < kRowsCopiedAtOnce)
        text = copiedText(*block, rows, withThese);
    else
        text = runWithProgress(m_grid, QStringLiteral("Copying %L1 rows ...").arg(block->rowCount),
                               progress,
                               [&] { return copiedText(*block, rows, withThese, &progress); });
    // Without a text, as when the work gives none, the clipboard keeps what it held.
    if (text)
        QApplication::clipboard()->setText(*text);
}

void GridTools::offerExport() {
    m_export->setEnabled(m_model->file() != nullptr);
}

QString GridTools::columnsNote(const std::vector<int>& shown) const {
    const int columns = m_model->columnCount();
    // All the columns in ascending order are the file's own order, and need no note. Of 5 columns,
    // {0, 2, 1} gives "3 of 5, in the order shown"; all five with two swapped still get a note, "5
    // of 5, in the order shown".
    const bool inFileOrder = std::is_sorted(shown.begin(), shown.end());
    if (int(shown.size()) == columns && inFileOrder)
        return {};
    return QStringLiteral("%L1 of %L2, in the order shown").arg(shown.size()).arg(columns);
}

void GridTools::exportShown() {
    const std::shared_ptr<const DataFile> file = m_model->file();
    if (!file || !m_exportSource)
        return;
    const ExportSource source = m_exportSource();
    QWidget* window = m_grid->window();
    // Taken before the dialog, so that the columns it describes are the very ones written.
    const std::vector<int> columns = m_layout->shownColumns();
    const std::optional<ExportChoice> choice =
        ExportDialog::ask(window, source.typeDelimiter, columnsNote(columns));
    if (!choice)
        return;
    // Beside the file shown, named after it; its own suffix for its own formats.
    const QFileInfo shown(source.path);
    // For items.v2.txt the name suggested is items.v2-shown.csv as CSV and items.v2-shown.txt in
    // the type's own format: completeBaseName cuts just the last suffix. A file without a suffix
    // gets no trailing dot in its own format.
    const QString suffix = choice->format == ExportFormat::Csv   ? QStringLiteral("csv")
                           : choice->format == ExportFormat::Tsv ? QStringLiteral("tsv")
                                                                 : shown.suffix();
    const QString suggested =
        shown.dir().filePath(shown.completeBaseName() + QStringLiteral("-shown") +
                             (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix));
    const QString path = getSaveFileName(window, suggested);
    if (path.isEmpty())
        return;
    const QString named = QDir::toNativeSeparators(path);
    if (sameFile(path, source.path)) {
        showMessage(MessageKind::Error,
                    QStringLiteral("Will not write over %1, the file shown").arg(named));
        return;
    }
    ExportSettings settings;
    settings.format = choice->format;
    settings.captions = choice->captions;
    settings.crlf = choice->crlf;
    settings.typeDelimiter = source.typeDelimiter;
    settings.typeQuoted = source.typeQuoted;
    settings.typeQuoting = source.typeQuoting;
    // The order and the file are held here: the grid may change once the work ends.
    const std::shared_ptr<const RowOrder> order = m_model->order();
    const ExportRows rows{*file, order.get(), m_model->columnCount(), m_model->captions(), columns};
    LoadProgress progress;
    if (exportObserver)
        exportObserver(progress);
    AtomicWriter out(path);
    const bool written = runWithProgress(
        m_grid, QStringLiteral("Exporting %L1 rows ...").arg(m_model->shownRowCount()), progress,
        [&] {
            // Each step runs only if the one before it succeeded, so commit is reached once every
            // row has been written. A failed write or a cancel stops short of it. The work uses
            // this function's locals by reference, so runWithProgress must not return before it
            // has ended.
            return out.open() &&
                   exportRows(
                       rows, settings,
                       [&out](QByteArrayView piece) {
                           return out.write(piece.data(), std::size_t(piece.size()));
                       },
                       &progress) &&
                   out.commit();
        });
    // A cancelled export leaves nothing behind: the writer takes its temporary file away.
    if (!written && !progress.cancelled())
        showMessage(MessageKind::Error,
                    QStringLiteral("Cannot write %1: %2").arg(named, out.reason()));
}

// Starts a search from the current cell in the given direction. An empty query opens the find bar
// instead, and a request made while a search runs is dropped, since m_running holds one at a time.
void GridTools::find(SearchDirection direction) {
    const CellQuery query = m_findBar->query();
    if (query.text.isEmpty()) {
        m_findBar->open();
        return;
    }
    if (searching())
        return;
    m_findBar->show();
    const auto file = m_model->file();
    if (!file) {
        m_findBar->setStatus(QStringLiteral("No file is open"));
        return;
    }
    const std::optional<CellPosition> from = m_rows->current();
    m_running = std::make_unique<Search>();
    m_running->file = file;
    m_running->order = m_model->order();
    m_running->query = query;
    // The columns are fixed as the search starts: hiding or moving one later does not change what
    // this search looks through.
    m_running->query.shown = m_layout->shownColumns();
    m_running->direction = direction;
    m_findBar->setStatus(QStringLiteral("Searching ..."));
    m_searchProgress.start();
    // The work gets a plain pointer while m_running keeps ownership. That holds because stopSearch
    // waits for the work before letting the object go, and searchFinished is called after its end.
    // The column count and starting cell are copied, so the work need not ask the model or the
    // view.
    Search* search = m_running.get();
    const int columns = m_model->filledColumns();
    m_search.setFuture(startWatchedWork([search, columns, from] {
        try {
            if (search->order)
                return findShownCell(*search->file, columns, search->query, *search->order, from,
                                     search->direction, &search->progress);
            return findCell(*search->file, columns, search->query, from, search->direction,
                            &search->progress);
        } catch (const std::exception&) {
            SearchOutcome failed; // out of memory while cutting a row: nothing found
            failed.cancelled = true;
            return failed;
        }
    }));
}

// Asks the search to stop and returns at once; the end is still told through searchFinished.
// Without a search it does nothing.
void GridTools::cancelSearch() {
    if (m_running)
        m_running->progress.cancel();
}

// The order matters: cancelling first keeps the wait short, and the object may be let go of only
// after the wait, since the work reads it until then.
void GridTools::stopSearch() {
    cancelSearch();
    m_search.waitForFinished();
    // Another file is shown next: the search's end, told once the window takes
    // events again, says nothing of rows no longer shown.
    m_running.reset();
}

void GridTools::searchFinished() {
    m_searchProgress.stop();
    m_findBar->setBusy(false);
    // Taken out first, so that m_running is empty again before anyone hears of the end and may
    // start the next search. It is null here when stopSearch has run.
    const std::unique_ptr<Search> search = std::move(m_running);
    const SearchOutcome outcome = m_search.result();
    // A row found is a place in the order searched. After a sort, a filter or a change of file the
    // same number may stand for another row, so the result is dropped rather than gone to.
    if (!search || search->file != m_model->file() || search->order != m_model->order()) {
        m_findBar->setStatus(QString()); // other rows are shown now
    } else if (outcome.cancelled) {
        m_findBar->setStatus(QStringLiteral("Search cancelled"));
    } else if (!outcome.found) {
        m_findBar->setStatus(QStringLiteral("\"%1\" was not found").arg(search->query.text));
    } else {
        m_rows->goTo(*outcome.found);
        const bool forward = search->direction == SearchDirection::Forward;
        m_findBar->setStatus(!outcome.wrapped ? QString()
                             : forward ? QStringLiteral("Reached the end; went on from the top")
                                       : QStringLiteral("Reached the top; went on from the end"));
    }
    // Told however the search ended, also when it was cancelled or its result dropped.
    emit searchEnded();
}

void GridTools::askForRow() {
    // The dialog counts in int: rows beyond its reach are gone to by scrolling.
    const int rows = int(std::min<std::size_t>(m_model->shownRowCount(), INT_MAX));
    if (rows == 0)
        return;
    const auto current = m_rows->current();
    bool ok = false;
    // The box takes any row number, so that one past the last is not cut to
    // fewer digits as it is typed, and is told rather than changed.
    const int row = QInputDialog::getInt(
        m_grid->window(), QStringLiteral("Go to Row"),
        QStringLiteral("Row number (1 to %1):").arg(QLocale().toString(rows)),
        current ? int(std::min<std::size_t>(current->row + 1, INT_MAX)) : 1, 1, INT_MAX, 1, &ok);
    if (!ok)
        return;
    if (row > rows) {
        showMessage(MessageKind::Warning,
                    QStringLiteral("There is no row %L1: the rows are numbered 1 to %L2.")
                        .arg(row)
                        .arg(rows));
        return;
    }
    // The box counts from 1 and accepts nothing lower, so this cannot fall below 0. Of 100 rows,
    // 100 goes to row 99; 101 was turned away above.
    goToRow(std::size_t(row - 1));
}

// Makes a row, counted from 0 among those shown, current in the middle of the view. The current
// column is kept, or the first taken when there is none; a row past the last is ignored.
void GridTools::goToRow(std::size_t row) {
    if (row >= m_model->shownRowCount())
        return;
    const auto current = m_rows->current();
    m_rows->goTo({row, current ? current->column : 0}, QAbstractItemView::PositionAtCenter);
    m_grid->setFocus(Qt::OtherFocusReason);
}

void GridTools::startAtFirstRow() {
    if (m_model->rowCount() > 0 && m_model->columnCount() > 0)
        m_grid->setCurrentIndex(m_model->index(0, 0));
    m_grid->setFocus(Qt::OtherFocusReason);
}

int GridTools::zoomPercent() const {
    return kZoomPercents[std::size_t(m_zoomStep)];
}

// Rounds to the nearest pixel, halves upward for sizes above zero: at 125 percent the 11 pixel
// font becomes 14 (13.75) and the 24 pixel row 30; at 50 percent the font becomes 6 (5.5).
int GridTools::zoomed(int pixels) const {
    return int(std::lround(pixels * zoomPercent() / 100.0));
}

void GridTools::zoomBy(int steps) {
    // Steps past either end stop there: from 100 percent, ten steps down give index 0, 50 percent.
    // At the end already, setZoomStep sees the same step and does nothing.
    setZoomStep(std::clamp(m_zoomStep + steps, 0, int(kZoomPercents.size()) - 1));
}

void GridTools::resetZoom() {
    setZoomStep(kDesignedZoomStep);
}

void GridTools::setZoomStep(int step) {
    if (step == m_zoomStep)
        return;
    // Must be worked out before m_zoomStep changes, as zoomPercent still gives the old zoom here.
    // From 100 to 125 percent the ratio is 1.25, and a column of 80 pixels becomes 100. The widths
    // are scaled from what they are now, so those the user has set keep their proportions.
    const double ratio = double(kZoomPercents[std::size_t(step)]) / zoomPercent();
    m_zoomStep = step;
    // A new font puts the header's sections back to their default size: the
    // widths are taken first.
    QHeaderView* header = m_grid->horizontalHeader();
    std::vector<int> widths;
    for (int c = 0; c < m_model->columnCount(); ++c)
        widths.push_back(int(std::lround(header->sectionSize(c) * ratio)));
    const int defaultWidth = int(std::lround(header->defaultSectionSize() * ratio));
    // The window's style sheet gives the grid its font; the grid's own rule wins.
    m_grid->setStyleSheet(QStringLiteral("QTableView, QHeaderView { font: %1px \"Tahoma\"; }")
                              .arg(zoomed(kDesignedFontPixels)));
    // Each row would report its new height to the grid, ten million times for a
    // large file: the grid lays out its rows once instead.
    QHeaderView* rows = m_grid->verticalHeader();
    {
        const QSignalBlocker quiet(rows);
        rows->setDefaultSectionSize(zoomed(kDesignedRowHeight));
    }
    m_grid->doItemsLayout();
    rows->viewport()->update();
    // Set before the single widths: a new default size also resizes the sections there are, and
    // would undo them if it came after.
    header->setDefaultSectionSize(defaultWidth);
    for (int c = 0; c < int(widths.size()); ++c)
        header->resizeSection(c, widths[std::size_t(c)]);
    if (m_grid->currentIndex().isValid())
        m_grid->scrollTo(m_grid->currentIndex());
    // Comes last, when the font, row height and column widths have their new values.
    m_frozen->follow();
}

void GridTools::offerColumns() {
    // Find goes through the columns as shown: hidden ones are not offered.
    m_findBar->setColumns(m_model->captions(), m_layout->shownColumns());
}

// Takes the copy key on the grid and Ctrl with the wheel over either viewport; returning true
// keeps the event from going on, so the grid does not scroll while it zooms. Everything else
// passes through.
bool GridTools::eventFilter(QObject* watched, QEvent* event) {
    // The grid's own Ctrl+C copies only the current cell; when the shortcut has
    // not taken the key first (the window is not active), the key comes here.
    if (watched == m_grid && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
        m_copy->trigger();
        return true;
    }
    // Events come here while the grid is taken down too: only pointers are compared.
    if ((watched == m_viewport || watched == m_frozenViewport) && event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        if (wheel->modifiers() & Qt::ControlModifier) {
            // A step of the wheel is 120; touch pads send smaller pieces.
            m_wheelDelta += wheel->angleDelta().y();
            // Division cuts toward zero and the rest is kept for the next event, in both
            // directions. Three pieces of 50 add up to 150: one step, with 30 left over; -150
            // gives one step back and leaves -30.
            const int steps = m_wheelDelta / 120;
            m_wheelDelta -= steps * 120;
            if (steps != 0)
                zoomBy(steps);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
