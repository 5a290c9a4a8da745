/*
 * Lets the view move through more rows than the model holds at once. The model keeps a window of
 * rowCount() rows out of shownRowCount(); this class moves it when keys, scrolling or goTo() come
 * near its edge. While rows lie outside, m_bar, which counts all shown rows, replaces the view's
 * own scroll bar. The current cell and the selection are held as shown rows, parked here when the
 * window leaves them and put back by moveWindow(). m_moving marks changes made here, so that the
 * signal handlers do not take them for the user's.
 */
#include "ui/RowWindow.h"

#include "ui/ColumnLayout.h"
#include "ui/GridModel.h"

#include <algorithm>
#include <climits>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTableView>

RowWindow::RowWindow(QTableView* grid, GridModel* model, const ColumnLayout* layout)
    : QObject(grid), m_grid(grid), m_cells(grid->viewport()),
      m_rowNumbers(grid->verticalHeader()->viewport()), m_model(model), m_layout(layout),
      m_bar(new QScrollBar(Qt::Vertical, grid)) {
    // The view's scroll bar counts rows of the window: its value is the top row.
    m_grid->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    // Shares the place of the view's vertical scroll bar; updateBar() shows one of the two at a
    // time.
    m_grid->addScrollBarWidget(m_bar, Qt::AlignTop);
    m_bar->hide();
    QScrollBar* inner = m_grid->verticalScrollBar();
    // The view sets the page step after the range.
    connect(inner, &QScrollBar::rangeChanged, this, &RowWindow::updateBar, Qt::QueuedConnection);
    connect(inner, &QScrollBar::valueChanged, this, &RowWindow::viewScrolled);
    connect(m_bar, &QScrollBar::valueChanged, this, &RowWindow::barMoved);
    // Parked positions are row numbers, which may mean other rows once the model's rows change.
    connect(m_model, &QAbstractItemModel::modelReset, this, &RowWindow::forget);
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &RowWindow::forget);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, &RowWindow::forget);
    // Empty rows come in any number without a reset.
    connect(m_model, &QAbstractItemModel::headerDataChanged, this, &RowWindow::updateBar);
    // The grid must have its model by now: the connections below go to the selection model it has
    // at this moment.
    QItemSelectionModel* selection = m_grid->selectionModel();
    connect(selection, &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                // A current cell set by the view replaces the parked one. An invalid one does not,
                // as it only says that the view has none.
                if (!m_moving && current.isValid())
                    m_parkedCurrent.reset();
            });
    // Once the user changes the selection, the view's own is the whole truth again and the parked
    // one is out of date.
    connect(selection, &QItemSelectionModel::selectionChanged, this, [this] {
        if (!m_moving)
            m_selectionParked = false;
    });
    // Keys arrive at the grid itself, mouse presses at the viewports of the cells and of the row
    // numbers.
    m_grid->installEventFilter(this);
    m_cells->installEventFilter(this);
    m_rowNumbers->installEventFilter(this);
}

bool RowWindow::windowed() const {
    return m_model->shownRowCount() > std::size_t(m_model->rowCount());
}

// Both have to hold: the window covers the last shown rows, and the view is scrolled to the
// window's bottom.
bool RowWindow::atEnd() const {
    const QScrollBar* inner = m_grid->verticalScrollBar();
    return m_model->windowStart() + std::size_t(m_model->rowCount()) == m_model->shownRowCount() &&
           inner->value() == inner->maximum();
}

void RowWindow::showEnd() {
    // The window goes first, since the view can scroll no further than the window's last row.
    if (windowed())
        moveWindow(m_model->shownRowCount() - std::size_t(m_model->rowCount()));
    m_grid->scrollToBottom();
    updateBar();
}

// The view's current cell comes first; the parked one counts only while the view has none.
std::optional<CellPosition> RowWindow::current() const {
    if (const QModelIndex index = m_grid->currentIndex(); index.isValid())
        return CellPosition{m_model->shownRow(index.row()), index.column()};
    return m_parkedCurrent;
}

// The parked selection is preferred because the view knows just the part inside the window: of
// rows 10 to 5000 it may hold only those up to 1000.
std::vector<RowWindow::Rectangle> RowWindow::selection() const {
    if (m_selectionParked)
        return m_parkedSelection;
    std::vector<Rectangle> rectangles;
    for (const QItemSelectionRange& range : m_grid->selectionModel()->selection())
        rectangles.push_back({m_model->shownRow(range.top()), m_model->shownRow(range.bottom()),
                              range.left(), range.right()});
    return rectangles;
}

// Gives the smallest block covering the selection, or the current cell when nothing is selected.
// Nothing is returned when the columns concerned are all hidden.
std::optional<CellBlock> RowWindow::selectedBlock() const {
    const std::vector<Rectangle> rectangles = selection();
    if (rectangles.empty()) {
        const auto cell = current();
        const int place = cell ? m_layout->shownPlace(cell->column) : -1;
        if (place < 0)
            return std::nullopt;
        return CellBlock{qsizetype(cell->row), 1, place, 1};
    }
    // Rows and shown places: the columns selected may lie apart in the file.
    std::size_t top = rectangles.front().top;
    std::size_t bottom = rectangles.front().bottom;
    const std::vector<int> places = m_layout->shownPlaces();
    // Starting values that any shown column replaces; right staying at -1 means that none was
    // found.
    int left = INT_MAX;
    int right = -1;
    for (const Rectangle& r : rectangles) {
        top = std::min(top, r.top);
        bottom = std::max(bottom, r.bottom);
        for (int column = r.left; column <= r.right; ++column) {
            const int place = places[std::size_t(column)];
            if (place >= 0) {
                left = std::min(left, place);
                right = std::max(right, place);
            }
        }
    }
    if (right < 0)
        return std::nullopt;
    // Rows 5 to 9 and 20 to 22 give 18 rows from row 5; places 2 and 4 give a width of 3.
    return CellBlock{qsizetype(top), qsizetype(bottom - top + 1), left, right - left + 1};
}

void RowWindow::goTo(CellPosition cell, QAbstractItemView::ScrollHint hint) {
    // The window may move here, so the view row is asked for afterwards. It is negative when the
    // cell is still outside.
    makeRoomFor(cell.row, cell.row);
    const int row = m_model->viewRow(cell.row);
    if (row < 0)
        return;
    const QModelIndex target = m_model->index(row, cell.column);
    m_grid->setCurrentIndex(target);
    m_grid->scrollTo(target, hint);
}

// Returning true keeps the event from the view; false lets the view act on it after the window has
// been made ready.
bool RowWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && watched == m_grid)
        return beforeKey(*static_cast<QKeyEvent*>(event));
    if (event->type() == QEvent::MouseButtonPress && watched == m_cells)
        return pressOnCells(*static_cast<QMouseEvent*>(event));
    if (event->type() == QEvent::MouseButtonPress && watched == m_rowNumbers)
        return pressOnRowNumbers(*static_cast<QMouseEvent*>(event));
    return QObject::eventFilter(watched, event);
}

// The view moves the current cell within the window: the window is moved first
// where the key would otherwise stop at its edge.
bool RowWindow::beforeKey(const QKeyEvent& key) {
    if (!windowed())
        return false;
    // The view would select just the rows of the window. m_moving keeps selectionChanged from
    // dropping the parked selection that select() records.
    if (key.matches(QKeySequence::SelectAll)) {
        const QScopedValueRollback moving(m_moving, true);
        select({{0, m_model->shownRowCount() - 1, 0, m_model->columnCount() - 1}});
        return true;
    }
    switch (key.key()) {
    case Qt::Key_Home:
    case Qt::Key_End:
        if (key.modifiers() & Qt::ControlModifier) {
            const auto cell = current();
            moveWindow(key.key() == Qt::Key_Home ? 0 : m_model->shownRowCount());
            // The view goes to the first or last row from any current cell.
            if (cell && !m_grid->currentIndex().isValid()) {
                // With its current cell parked, the view has none to start from, so it gets one in
                // the same column. The signals are blocked because this is no choice of the
                // user's.
                const QSignalBlocker quiet(m_grid->selectionModel());
                m_grid->selectionModel()->setCurrentIndex(m_model->index(0, cell->column),
                                                          QItemSelectionModel::NoUpdate);
            }
            return false;
        }
        [[fallthrough]];
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (const auto cell = current()) {
            // A page either way covers the farthest of these keys. The test avoids unsigned
            // wrap-around: row 30 with a page of 40 asks for rows 0 to 70. If the current cell was
            // parked, moving the window brings it back for the view to move from.
            const std::size_t page = std::size_t(m_grid->verticalScrollBar()->pageStep());
            makeRoomFor(cell->row > page ? cell->row - page : 0, cell->row + page);
        }
        return false;
    default:
        return false;
    }
}

// The view extends a selection from its current cell; one that has left the
// window is extended from here.
bool RowWindow::pressOnCells(const QMouseEvent& press) {
    if (press.button() != Qt::LeftButton || !(press.modifiers() & Qt::ShiftModifier) ||
        !m_parkedCurrent || m_grid->currentIndex().isValid())
        return false;
    const QModelIndex target = m_grid->indexAt(press.position().toPoint());
    if (!target.isValid())
        return false;
    // Copied, because selectOnly() resets m_parkedCurrent.
    const CellPosition from = *m_parkedCurrent;
    const CellPosition to{m_model->shownRow(target.row()), target.column()};
    // From a parked row 5000, a Shift-click on row 200 selects rows 200 to 5000 and makes the
    // clicked cell current.
    selectOnly(blockBetween(std::min(from.row, to.row), std::max(from.row, to.row), from.column,
                            to.column),
               to);
    return true;
}

// Columns between two cells on screen need not be neighbours in the model, so each run of them
// becomes a rectangle of its own.
std::vector<RowWindow::Rectangle> RowWindow::blockBetween(std::size_t top, std::size_t bottom,
                                                          int from, int to) const {
    std::vector<Rectangle> rectangles;
    for (const auto& [left, right] : m_layout->runsBetween(from, to))
        rectangles.push_back({top, bottom, left, right});
    return rectangles;
}

// The view extends a choice of rows by their numbers from a window row: once the
// window has moved, rows are chosen from here.
bool RowWindow::pressOnRowNumbers(const QMouseEvent& press) {
    const int row = m_grid->verticalHeader()->logicalIndexAt(press.position().toPoint());
    if (press.button() != Qt::LeftButton || row < 0)
        return false;
    const std::size_t shown = m_model->shownRow(row);
    // A press without Shift, or the first one, sets the anchor and notes which window it was made
    // in; the view then handles the press as usual.
    if (!(press.modifiers() & Qt::ShiftModifier) || !m_rowAnchor) {
        m_rowAnchor = shown;
        m_rowAnchorWindow = m_model->windowStart();
        return false;
    }
    // The window has not moved since, so the view's own starting row still holds.
    if (m_rowAnchorWindow == m_model->windowStart())
        return false;
    // The current cell goes to the leftmost column in view, or to column 0 when there is none.
    const int column = std::max(0, m_grid->horizontalHeader()->logicalIndexAt(0));
    selectOnly({{std::min(*m_rowAnchor, shown), std::max(*m_rowAnchor, shown), 0,
                 m_model->columnCount() - 1}},
               {shown, column});
    return true;
}

// Replaces selection and current cell in one go. m_moving is held throughout, or the handlers
// would clear what is being parked.
void RowWindow::selectOnly(const std::vector<Rectangle>& rectangles, CellPosition cell) {
    const QScopedValueRollback moving(m_moving, true);
    QItemSelectionModel* selectionModel = m_grid->selectionModel();
    selectionModel->clearSelection();
    const int row = m_model->viewRow(cell.row);
    m_parkedCurrent.reset();
    if (row >= 0)
        selectionModel->setCurrentIndex(m_model->index(row, cell.column),
                                        QItemSelectionModel::NoUpdate);
    else
        m_parkedCurrent = cell;
    select(rectangles);
}

void RowWindow::viewScrolled() {
    updateBar();
    // moveWindow() and barMoved() set the inner bar themselves, which leads back here; they must
    // not move the window again.
    if (m_moving || !windowed())
        return;
    const QScrollBar* inner = m_grid->verticalScrollBar();
    const std::size_t top = m_model->shownRow(inner->value());
    makeRoomFor(top, top + std::size_t(inner->pageStep()));
}

void RowWindow::barMoved(int value) {
    if (!windowed())
        return;
    QScrollBar* inner = m_grid->verticalScrollBar();
    const std::size_t top = std::size_t(std::max(0, value));
    // The window is moved first, as viewRow() below counts from its new start.
    makeRoomFor(top, top + std::size_t(inner->pageStep()));
    const QScopedValueRollback quiet(m_moving, true);
    inner->setValue(m_model->viewRow(top));
}

void RowWindow::updateBar() {
    const bool all = !windowed();
    QScrollBar* inner = m_grid->verticalScrollBar();
    inner->setVisible(all);
    m_bar->setVisible(!all);
    if (all)
        return;
    // Without this, setting the value would call barMoved() and scroll the view in turn.
    const QSignalBlocker quiet(m_bar);
    const std::size_t beyond = m_model->shownRowCount() - std::size_t(m_model->rowCount());
    // With 1000 of 5000 rows in the window and an inner maximum of 960, the bar runs to 4960. It
    // is capped because scroll bars count in int.
    m_bar->setRange(0, int(std::min<std::size_t>(std::size_t(inner->maximum()) + beyond, INT_MAX)));
    m_bar->setPageStep(inner->pageStep());
    m_bar->setSingleStep(inner->singleStep());
    m_bar->setValue(int(m_model->shownRow(inner->value())));
}

// first and last are shown rows. With a window of 1000 rows from 4000 on, the margin is 250: rows
// 4200 to 4240 are too near the top, so the window is centred on 4220 and starts at 3720.
void RowWindow::makeRoomFor(std::size_t first, std::size_t last) {
    if (!windowed())
        return;
    const std::size_t rows = std::size_t(m_model->rowCount());
    const std::size_t start = m_model->windowStart();
    // A quarter of the window is kept beyond either end, unless the file ends there.
    const std::size_t margin = rows / 4;
    // The comparison comes before the subtraction, which is unsigned and would wrap for a row
    // above the window.
    const bool roomAbove = first >= start && (first - start >= margin || start == 0);
    const bool roomBelow = last < start + rows && (start + rows - last > margin ||
                                                   start + rows == m_model->shownRowCount());
    if (roomAbove && roomBelow)
        return;
    const std::size_t middle = first + (last - first) / 2;
    moveWindow(middle > rows / 2 ? middle - rows / 2 : 0);
}

void RowWindow::moveWindow(std::size_t start) {
    // Clearing the selection and moving the model send signals that may lead back here.
    if (m_moving)
        return;
    const QScopedValueRollback moving(m_moving, true);
    // Cell, selection and top row are read as shown rows before the move; afterwards the same view
    // rows stand for other rows.
    const std::optional<CellPosition> cell = current();
    const std::vector<Rectangle> selected = selection();
    QScrollBar* inner = m_grid->verticalScrollBar();
    const std::size_t top = m_model->shownRow(inner->value());
    // Qt would follow every selected row through the move: the selection is put
    // back afterwards instead.
    QItemSelectionModel* selectionModel = m_grid->selectionModel();
    selectionModel->clearSelection();
    m_model->moveWindow(start);
    m_parkedCurrent.reset();
    if (cell) {
        const int row = m_model->viewRow(cell->row);
        if (row < 0) {
            m_parkedCurrent = cell;
        } else if (!m_grid->currentIndex().isValid()) {
            // Back in the window, without the view scrolling to it.
            const QSignalBlocker quiet(selectionModel);
            selectionModel->setCurrentIndex(m_model->index(row, cell->column),
                                            QItemSelectionModel::NoUpdate);
        }
    }
    select(selected);
    // The row that was on top stays there if the new window still holds it; otherwise the view
    // starts at the window's first row.
    const int topRow = m_model->viewRow(top);
    inner->setValue(topRow >= 0 ? topRow : 0);
    updateBar();
}

// Records the whole selection but selects in the view just what the window holds. Callers hold
// m_moving, since selectionChanged would otherwise clear m_selectionParked again.
void RowWindow::select(const std::vector<Rectangle>& rectangles) {
    m_parkedSelection = rectangles;
    m_selectionParked = !rectangles.empty();
    const std::size_t first = m_model->windowStart();
    const std::size_t last = first + std::size_t(m_model->rowCount()) - 1;
    QItemSelection inWindow;
    for (const Rectangle& r : rectangles) {
        if (r.bottom < first || r.top > last)
            continue;
        // Cut to the window: with rows 4000 to 4999 in it, a selection of 300 to 4500 becomes 4000
        // to 4500.
        inWindow.select(m_model->index(m_model->viewRow(std::max(r.top, first)), r.left),
                        m_model->index(m_model->viewRow(std::min(r.bottom, last)), r.right));
    }
    if (!inWindow.isEmpty())
        m_grid->selectionModel()->select(inWindow, QItemSelectionModel::Select);
}

// The anchor for row numbers goes too, so the next Shift-press there sets a new one.
void RowWindow::forget() {
    m_parkedCurrent.reset();
    m_rowAnchor.reset();
    m_parkedSelection.clear();
    m_selectionParked = false;
    updateBar();
}
