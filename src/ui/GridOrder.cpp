/*
 * Sorts and filters the rows of a grid and keeps them in step with a file that grows. The sorted
 * order and the filter's matches are held apart, and shownFor joins them into the one order the
 * model gets, so either can be dropped while the other stays. Sorting and filtering work on local
 * copies and set the members once the work is done, so a stopped run leaves the rows as they were.
 * Growth is taken in by a background job; m_shownVersion, raised by show and reset, tells whether
 * its result still fits the rows shown.
 */
#include "ui/GridOrder.h"

#include "core/work/LoadProgress.h"
#include "ui/BackgroundWork.h"
#include "ui/Dialogs.h"
#include "ui/FilterBar.h"
#include "ui/GridModel.h"
#include "ui/RowWindow.h"

#include <QPushButton>

#include <algorithm>
#include <QAction>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTableView>

GridOrder::GridOrder(QTableView* grid, GridModel* model, FilterBar* filterBar, RowWindow* rows)
    : QObject(grid), m_grid(grid), m_model(model), m_rows(rows), m_filterBar(filterBar),
      m_sortAgain(new QPushButton(QStringLiteral("Sort &Again"), grid->parentWidget())) {
    m_sortAgain->setObjectName(QStringLiteral("btnSortAgain"));
    m_sortAgain->setToolTip(
        QStringLiteral("Sort the rows again, the records written since among them"));
    m_sortAgain->hide();
    connect(m_sortAgain, &QPushButton::clicked, this, [this] {
        // sort takes its keys by reference and writes m_keys itself, so it is handed a copy.
        runHandler([this] { sort(std::vector(m_keys)); });
        m_grid->setFocus(Qt::OtherFocusReason); // the button hides once sorted
    });
    // One watcher serves every growth job, so at most one may run at a time; takeInGrowth sees to
    // that.
    connect(&m_growth, &QFutureWatcherBase::finished, this, &GridOrder::grownTaken);
    sortByCaptionsOf(m_grid->horizontalHeader());
    showSortIndicator();
    connect(m_filterBar, &FilterBar::applyRequested, this,
            [this] { runHandler([this] { applyFilter(); }); });
    connect(m_filterBar, &FilterBar::clearRequested, this,
            [this] { runHandler([this] { clearFilter(); }); });
    connect(m_filterBar, &FilterBar::closeRequested, this, [this] {
        runHandler([this] { clearFilter(); });
        m_filterBar->hide();
        m_grid->setFocus(Qt::OtherFocusReason);
    });
    // Row numbers change as the row window moves: only the captions count here.
    connect(m_model, &QAbstractItemModel::headerDataChanged, this,
            [this](Qt::Orientation orientation) {
                if (orientation == Qt::Horizontal)
                    offerColumns();
            });
    connect(m_model, &QAbstractItemModel::columnsInserted, this, &GridOrder::offerColumns);
    connect(m_model, &QAbstractItemModel::columnsRemoved, this, &GridOrder::offerColumns);
    offerColumns();
    createActions();
}

// QTableView selects a column through these two header signals. With them cut off, a click reaches
// the sectionClicked handler alone, which needs the sections to be clickable.
void GridOrder::sortByCaptionsOf(QHeaderView* header) {
    // A caption sorts instead of selecting its column.
    header->disconnect(SIGNAL(sectionPressed(int)), header->parent());
    header->disconnect(SIGNAL(sectionEntered(int)), header->parent());
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    // Shift is read from the click itself: what the application last saw of
    // the keyboard may be older.
    header->viewport()->installEventFilter(this);
    connect(header, &QHeaderView::sectionClicked, this, [this](int column) {
        const bool adding = m_shiftClick;
        runHandler([this, column, adding] { adding ? sortAlsoBy(column) : sortBy(column); });
    });
}

// The filter sees the release before the header does, so when sectionClicked comes, m_shiftClick
// tells whether Shift was down at the release. The event is passed on in any case.
bool GridOrder::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease)
        m_shiftClick = static_cast<QMouseEvent*>(event)->modifiers() & Qt::ShiftModifier;
    return QObject::eventFilter(watched, event);
}

void GridOrder::createActions() {
    const auto add = [this](const QString& text, const QKeySequence& key,
                            const std::function<void()>& handler) {
        auto* action = new QAction(text, m_grid);
        action->setShortcut(key);
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, [handler] { runHandler(handler); });
        m_grid->addAction(action);
    };
    auto* separator = new QAction(m_grid);
    separator->setSeparator(true);
    m_grid->addAction(separator);
    // The keyboard's click on the current column's caption.
    add(QStringLiteral("&Sort by This Column"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S),
        [this] { sortCurrentColumn(); });
    add(QStringLiteral("Also Sort by This Col&umn"), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S),
        [this] { sortAlsoByCurrentColumn(); });
    add(QStringLiteral("F&ilter..."), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F),
        [this] { m_filterBar->open(); });
    add(QStringLiteral("Filter by &This Value"), {}, [this] { filterByValue(); });
    add(QStringLiteral("C&lear Filter"), {}, [this] { clearFilter(); });
}

// Passes the bare captions, without sort marks. A change of marks brings this on too, as the model
// tells of it by the same signal.
void GridOrder::offerColumns() {
    m_filterBar->setColumns(m_model->captions());
}

void GridOrder::reset() {
    // Makes the result of a growth job still running count as outdated in grownTaken, even if the
    // cancellation comes too late to stop it.
    ++m_shownVersion;
    if (m_growthProgress)
        m_growthProgress->cancel();
    m_sortAgain->hide();
    m_sorted.reset();
    m_matches.reset();
    m_keys.clear();
    if (m_model->order())
        m_model->setOrder(nullptr); // a new file has dropped it already
    m_filterBar->setStatus(QString());
    m_filterBar->hide(); // the bar is open while a filter is in force
    showSortIndicator();
}

// Repeated calls for one column go from ascending to descending to no sort. Another column, or a
// sort by several keys, starts over with this column ascending.
void GridOrder::sortBy(int column) {
    if (m_keys.size() != 1 || column != sortColumn())
        sort(column, SortDirection::Ascending);
    else if (sortDirection() == SortDirection::Ascending)
        sort(column, SortDirection::Descending);
    else
        sort(column, std::nullopt);
}

// A new column becomes the last key; a column already among the keys is turned to descending in
// its place, then removed. With keys 3 and 5 ascending, column 3 gives 3 descending and 5
// ascending, and once more leaves 5 alone.
void GridOrder::sortAlsoBy(int column) {
    std::vector<SortKey> keys = m_keys;
    const auto key = std::find_if(keys.begin(), keys.end(),
                                  [column](const SortKey& k) { return k.column == column; });
    if (key == keys.end())
        keys.push_back({column, SortDirection::Ascending});
    else if (key->direction == SortDirection::Ascending)
        key->direction = SortDirection::Descending;
    else
        keys.erase(key);
    sort(keys);
}

void GridOrder::sortCurrentColumn() {
    const std::optional<CellPosition> current = m_rows->current();
    if (m_model->file() && current && current->column >= 0)
        sortBy(current->column);
}

void GridOrder::sortAlsoByCurrentColumn() {
    const std::optional<CellPosition> current = m_rows->current();
    if (m_model->file() && current && current->column >= 0)
        sortAlsoBy(current->column);
}

// No direction means no keys, which takes the sort off.
bool GridOrder::sort(int column, std::optional<SortDirection> direction) {
    return sort(direction ? std::vector<SortKey>{{column, *direction}} : std::vector<SortKey>{});
}

// Sorts every record, not just the matches, so that clearing the filter later needs no new sort.
// Returns false, with keys and rows unchanged, when the work was not completed.
bool GridOrder::sort(const std::vector<SortKey>& keys) {
    const auto file = m_model->file();
    if (!file || keys.empty()) {
        m_sorted.reset();
        m_keys.clear();
        // With no filter either, m_matches is null, and a null order shows the file as it stands.
        show(m_matches, m_matches ? m_matchedRecords : file ? file->lineCount() : 0);
        showSortIndicator();
        return true;
    }
    const int columns = m_model->filledColumns();
    const std::size_t records = file->lineCount();
    // Records written since the filter was applied are tested first.
    const ShownRows filtered{m_matches, m_matches, m_matchedRecords};
    const std::optional<RowFilterQuery> query = m_matches ? std::optional(m_query) : std::nullopt;
    const NumberFormat numbers = m_numbers;
    Order sorted, shown, matches;
    const bool done =
        run(QStringLiteral("Sorting %L1 rows ...").arg(records), [&](LoadProgress& p) {
            const auto grown = grownRows(*file, columns, query, filtered, &p);
            auto order = grown ? sortRowsBy(*file, columns, keys, numbers, &p) : std::nullopt;
            if (!order)
                return false;
            matches = grown->matches;
            sorted = std::make_shared<const RowOrder>(std::move(*order));
            // The sort covers all records, so shownFor has no later ones to add here.
            shown = shownFor(sorted, records, matches, records);
            return true;
        });
    if (!done) {
        showSortIndicator(); // the caption's arrow as it was
        return false;
    }
    // Set before show, which compares m_sortedRecords with the records shown to decide whether the
    // Sort Again button appears.
    m_keys = keys;
    m_sorted = sorted;
    m_sortedRecords = records;
    if (m_matches) {
        m_matches = matches;
        m_matchedRecords = records;
    }
    show(shown, records);
    showSortIndicator();
    return true;
}

bool GridOrder::applyFilter() {
    const RowFilterQuery query = m_filterBar->query();
    const auto file = m_model->file();
    // Nothing to look for, unless the cells are to be empty.
    if ((query.text.isEmpty() && !query.wholeCell) || !file) {
        clearFilter();
        return true;
    }
    // The filter in force before stays in force, with its rows, when the expression is not valid.
    if (const QString error = filterError(query); !error.isEmpty()) {
        m_filterBar->setStatus(QStringLiteral("Not a valid regular expression: %1").arg(error));
        return false;
    }
    const int columns = m_model->filledColumns();
    const std::size_t records = file->lineCount();
    // Copies for the work to use, so that it does not touch the members.
    const Order sorted = m_sorted;
    const std::size_t sortedRecords = m_sortedRecords;
    Order matches, shown;
    const bool done =
        run(QStringLiteral("Filtering %L1 rows ...").arg(records), [&](LoadProgress& p) {
            auto found = filterRows(*file, columns, query, &p);
            if (!found)
                return false;
            matches = std::make_shared<const RowOrder>(std::move(*found));
            shown = shownFor(sorted, sortedRecords, matches, records);
            return true;
        });
    if (!done)
        return false;
    m_query = query;
    m_matches = matches;
    m_matchedRecords = records;
    // An empty result is still an order, not a null one: the grid then shows no rows instead of
    // all.
    m_filterBar->setStatus(matches->empty() ? QStringLiteral("No row matches") : QString());
    show(shown, records);
    return true;
}

void GridOrder::filterByValue() {
    const QModelIndex current = m_grid->currentIndex();
    if (!current.isValid())
        return;
    if (!m_model->cut(current.row(), current.column())) {
        filterByCell(current.column(), m_model->cell(current.row(), current.column()));
        return;
    }
    // Only its start is shown: the cells that hold that.
    QString start = m_model->cell(current.row(), current.column());
    // Takes off the mark that the model puts at the end of a cut cell, which is not part of the
    // field.
    start.chop(1);
    filterBy(RowFilterQuery{start, true, false, current.column(), false});
}

bool GridOrder::filterByCell(int column, const QString& text) {
    return filterBy(RowFilterQuery{text, true, false, column, true});
}

// applyFilter reads its query from the bar, so the bar has to be set first.
bool GridOrder::filterBy(const RowFilterQuery& query) {
    // Whatever the bar was set to before.
    m_filterBar->setQuery(query);
    m_filterBar->show();
    return applyFilter();
}

void GridOrder::clearFilter() {
    // Done even when no filter is in force, as the bar may still show the message about an invalid
    // expression.
    m_filterBar->setStatus(QString());
    if (!m_matches)
        return;
    m_matches.reset();
    const std::size_t records = m_model->file() ? m_model->file()->lineCount() : 0;
    // Without a sort this gives a null order, the file's own; with one, the sorted rows followed
    // by the records written since.
    show(shownFor(m_sorted, m_sortedRecords, nullptr, records), records);
}

std::size_t GridOrder::recordsLeftOut() const {
    const auto file = m_model->file();
    // Without an order the model shows the whole file itself, and while a job runs the new records
    // are on their way in.
    if (!file || !m_model->order() || m_growth.isRunning())
        return 0;
    return file->lineCount() - std::min(file->lineCount(), m_shownRecords);
}

std::size_t GridOrder::recordsUnsorted() const {
    if (!m_model->file() || !m_sorted)
        return 0;
    // Counts records looked at, whether or not the filter let them through: sorted at 1000 records
    // and shown up to 1200, 200 are unsorted. The minimum keeps the subtraction from going below
    // zero.
    return m_shownRecords - std::min(m_shownRecords, m_sortedRecords);
}

// The model must already hold the grown file, since the work reads the file it finds there. The
// job gets copies and shared pointers because it runs on after this method returns.
void GridOrder::takeInGrowth() {
    const auto file = m_model->file();
    const Order shown = m_model->order();
    if (m_growth.isRunning()) {
        m_growthPending = true; // taken in once this is done
        return;
    }
    m_growthPending = false;
    if (!file || !shown)
        return;
    const ShownRows before{m_matches, shown, m_shownRecords};
    const std::optional<RowFilterQuery> query = m_matches ? std::optional(m_query) : std::nullopt;
    // Noted at the start, so that grownTaken can tell whether the rows were replaced while the job
    // ran.
    m_growthVersion = m_shownVersion;
    m_growthProgress = std::make_shared<LoadProgress>();
    m_growth.setFuture(startWatchedWork(
        [file, columns = m_model->filledColumns(), query, before, progress = m_growthProgress] {
            return grownRows(*file, columns, query, before, progress.get());
        }));
}

void GridOrder::grownTaken() {
    std::optional<ShownRows> after;
    try {
        // Rethrows what the job threw. After an exception, as after a job that gave no result,
        // after stays empty.
        after = m_growth.result();
    } catch (...) {
        // The file could not be read: the notice says what is left out.
    }
    const bool current = m_growthVersion == m_shownVersion;
    if (current && after && m_model->file()) {
        if (m_matches) {
            m_matches = after->matches;
            m_matchedRecords = after->records;
        }
        if (after->extends) {
            // Asked before the rows are added, since the end moves with them. A user who was at
            // the end is taken to the new end; anyone else stays put.
            const bool atEnd = m_rows->atEnd();
            m_shownRecords = after->records;
            m_model->extendOrder(after->shown);
            m_sortAgain->setVisible(recordsUnsorted() > 0);
            emit shownChanged();
            if (atEnd)
                m_rows->showEnd();
        } else {
            show(after->shown, after->records);
        }
    } else if (current) {
        emit shownChanged(); // what is left out is told, not tried again until the file grows
    }
    // What was written meanwhile, or what the rows shown meanwhile leave out.
    const auto file = m_model->file();
    // Starts again if growth was reported during the job, or if the rows were replaced meanwhile
    // and cover fewer records than the file has: a filter applied at 1100 records with the file
    // now at 1200 takes in the other 100. A failure on current rows does not by itself lead to
    // another try.
    if (m_growthPending ||
        (!current && file && m_model->order() && file->lineCount() > m_shownRecords))
        takeInGrowth();
}

bool GridOrder::run(const QString& label, const std::function<bool(LoadProgress&)>& work) {
    LoadProgress progress;
    if (workObserver)
        workObserver(progress);
    // progress and work are used by reference, so the work must have ended by the time
    // runWithProgress returns.
    return runWithProgress(m_grid, label, progress, [&work, &progress] { return work(progress); });
}

GridOrder::Order GridOrder::shownFor(const Order& sorted, std::size_t sortedRecords,
                                     const Order& matches, std::size_t records) {
    // Without a sort the matches are shown in file order; if they are null too, so is the result,
    // which means the whole file.
    if (!sorted)
        return matches;
    if (!matches && sortedRecords >= records)
        return sorted;
    RowOrder shown = matches ? shownOf(*sorted, *matches, records) : joined(*sorted, {}, records);
    // Records written after the sort follow in file order.
    RowOrder later(records);
    if (matches) {
        // Relies on matches being in file order. With 1000 records sorted and matches 4, 990, 1005
        // and 1010, rows 4 and 990 come first as sorted, then 1005 and 1010. The test inside skips
        // a match before the limit, should rowNear land on one.
        for (std::size_t row = matches->rowNear(sortedRecords); row < matches->size(); ++row) {
            if ((*matches)[row] >= sortedRecords)
                later.push((*matches)[row]);
        }
    } else {
        for (std::size_t record = sortedRecords; record < records; ++record)
            later.push(record);
    }
    shown.append(std::move(later));
    return std::make_shared<const RowOrder>(std::move(shown));
}

void GridOrder::show(Order order, std::size_t records) {
    ++m_shownVersion;
    if (m_growthProgress)
        m_growthProgress->cancel();
    // Set before recordsUnsorted is asked, which counts from it.
    m_shownRecords = records;
    m_sortAgain->setVisible(recordsUnsorted() > 0);
    const std::optional<CellPosition> current = m_rows->current();
    // Found through the old order, so it must come before setOrder, whose reset also makes the
    // view lose its current cell.
    const std::optional<std::size_t> record =
        current ? std::optional(m_model->recordOf(current->row)) : std::nullopt;
    m_model->setOrder(order);
    emit shownChanged();
    if (!record || m_model->shownRowCount() == 0)
        return;
    // Without an order, a record's number is its row.
    std::size_t row = *record;
    if (order) {
        // A record the filter leaves out gives way to the next one shown.
        const auto shownRow = order->rowOf(*record);
        // In a sorted list the record's number says nothing about which row is near, so the first
        // row is taken.
        row = shownRow ? *shownRow : m_sorted ? 0 : order->rowNear(*record);
    }
    m_rows->goTo(CellPosition{row, std::max(0, current->column)},
                 QAbstractItemView::PositionAtCenter);
}

void GridOrder::showSortIndicator() {
    QHeaderView* header = m_grid->horizontalHeader();
    // A single key is shown by the header's own arrow. Several get numbered marks instead: keys 3
    // ascending and 5 descending put 1 with an up arrow on column 3 and 2 with a down arrow on
    // column 5. Section -1 takes the header's arrow away.
    const bool one = m_keys.size() == 1;
    header->setSortIndicator(one ? sortColumn() : -1, sortDirection() == SortDirection::Ascending
                                                          ? Qt::AscendingOrder
                                                          : Qt::DescendingOrder);
    QHash<int, QString> marks;
    for (std::size_t place = 0; place < m_keys.size() && !one; ++place)
        marks[m_keys[place].column] = GridModel::sortMark(
            int(place) + 1, m_keys[place].direction == SortDirection::Ascending);
    // With one key or none the marks are empty, which clears those of an earlier sort by several
    // keys.
    m_model->setCaptionMarks(marks);
}
