/*
 * Lays a second table view over the left of a grid, on the same model and selection model, and
 * keeps the two in step. Changes to the layout or the grid's header go through follow, which
 * orders, sizes and places the view; moves and resizes made in the view's own header are handed to
 * the grid. m_syncing marks header changes made by follow, so that they are not handed back, and
 * m_leading does the same for row scrolling. Sideways scrolling is corrected in two steps:
 * eventFilter notes the old value, and uncoverCurrent uses it later.
 */
#include "ui/FrozenColumns.h"

#include "ui/ColumnLayout.h"
#include "ui/GridDelegate.h"

#include <QEvent>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <utility>

// The grid must have its model and selection model by now: both are taken here once, and others
// set on the grid later would not reach the view. The grid is parent to this object and to the
// view, so both go with it.
FrozenColumns::FrozenColumns(QTableView* grid, ColumnLayout* layout)
    : QObject(grid), m_grid(grid), m_layout(layout), m_view(new QTableView(grid)) {
    m_view->setObjectName(QStringLiteral("frozenColumns"));
    m_view->setModel(grid->model());
    // Must come after setModel, which gives the view a new selection model of its own.
    m_view->setSelectionModel(grid->selectionModel());
    m_view->setItemDelegate(new GridDelegate(m_view));
    GridDelegate::keepBands(m_view);
    // The grid keeps the keyboard: a click here makes a cell current in both.
    m_view->setFocusPolicy(Qt::NoFocus);
    m_view->setFocusProxy(grid);
    m_view->setEditTriggers(grid->editTriggers());
    m_view->setSelectionMode(grid->selectionMode());
    m_view->setWordWrap(false);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setVerticalScrollMode(grid->verticalScrollMode());
    m_view->verticalHeader()->hide();
    QHeaderView* own = captions();
    own->setHighlightSections(false);
    // With a larger minimum a narrow grid column would come out wider here, and the two views
    // would no longer line up.
    own->setMinimumSectionSize(0);
    own->setSectionsClickable(true);
    own->setSortIndicatorShown(true);
    // The grid's menu over the cells here too.
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_view, &QWidget::customContextMenuRequested, this, [this](QPoint at) {
        QMenu::exec(m_grid->actions(), m_view->viewport()->mapToGlobal(at), nullptr, m_grid);
    });
    m_view->hide();
    grid->viewport()->stackUnder(m_view);

    QHeaderView* gridCaptions = grid->horizontalHeader();
    connect(m_layout, &ColumnLayout::changed, this, &FrozenColumns::follow);
    connect(gridCaptions, &QHeaderView::sectionResized, this, &FrozenColumns::follow);
    connect(gridCaptions, &QHeaderView::sectionCountChanged, this, &FrozenColumns::follow);
    connect(gridCaptions, &QHeaderView::sortIndicatorChanged, own,
            [own](int column, Qt::SortOrder order) { own->setSortIndicator(column, order); });
    // A caption's edge double-clicked here fits the grid's column.
    QObject::disconnect(own, &QHeaderView::sectionHandleDoubleClicked, m_view, nullptr);
    // The grid's header passes the double click on as its own; the new width then comes back
    // through sectionResized and follow.
    connect(own, &QHeaderView::sectionHandleDoubleClicked, gridCaptions,
            &QHeaderView::sectionHandleDoubleClicked);
    // A caption dragged here moves the grid's column among the frozen ones.
    own->setSectionsMovable(true);
    // showFrozenColumns moves sections too, with m_syncing set; what is left is a drag by the
    // user.
    connect(own, &QHeaderView::sectionMoved, this, [this](int column, int, int place) {
        if (!m_syncing)
            moveAmongFrozen(column, place);
    });
    // A width set here is the grid's.
    connect(own, &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        if (!m_syncing)
            m_grid->setColumnWidth(column, size);
    });
    // Rows scroll together while columns are frozen, whichever is scrolled; the
    // grid leads, so that the view's range, laid out later, never holds it back.
    QScrollBar* gridRows = grid->verticalScrollBar();
    QScrollBar* ownRows = m_view->verticalScrollBar();
    // Without m_leading, a value cut to the view's range would be written back to the grid. Say
    // the grid goes to 500 while the view's range still ends at 300: the view stops at 300, the
    // grid keeps 500, and rangeChanged runs this again once the range has grown.
    const auto lead = [this, gridRows, ownRows] {
        if (m_view->isVisible()) {
            const QScopedValueRollback leading(m_leading, true);
            ownRows->setValue(gridRows->value());
        }
    };
    connect(gridRows, &QScrollBar::valueChanged, this, lead);
    connect(ownRows, &QScrollBar::rangeChanged, this, lead);
    connect(ownRows, &QScrollBar::valueChanged, this, [this, gridRows](int value) {
        if (m_view->isVisible() && !m_leading)
            gridRows->setValue(value);
    });
    connect(grid->verticalScrollBar(), &QScrollBar::rangeChanged, this, &FrozenColumns::follow);
    // After the grid has scrolled to the new current cell itself.
    connect(grid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &FrozenColumns::uncoverCurrent, Qt::QueuedConnection);
    // The grid is watched for keys and its size, the row header for its width, the viewport for
    // presses and drags.
    grid->installEventFilter(this);
    grid->verticalHeader()->installEventFilter(this);
    m_view->viewport()->installEventFilter(this);
}

QHeaderView* FrozenColumns::captions() const {
    return m_view->horizontalHeader();
}

bool FrozenColumns::eventFilter(QObject* watched, QEvent* event) {
    // The grid scrolls sideways to a frozen cell made current, as it would to
    // any: where it stood before is put back.
    if ((watched == m_grid && event->type() == QEvent::KeyPress) ||
        (watched == m_view->viewport() && event->type() == QEvent::MouseButtonPress))
        m_sideways = m_grid->horizontalScrollBar()->value();
    // Held as a persistent index, so the anchor stays on its cell when rows come or go during the
    // drag, and turns invalid if its own row is removed.
    if (watched == m_view->viewport() && event->type() == QEvent::MouseButtonPress)
        m_pressed = m_view->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
    // True from dragBeyond keeps the move from the view, which would otherwise select by itself.
    if (watched == m_view->viewport() && event->type() == QEvent::MouseMove)
        return dragBeyond(*static_cast<QMouseEvent*>(event));
    // The row numbers' width and the grid's size place the view.
    if (event->type() == QEvent::Resize || event->type() == QEvent::Show ||
        event->type() == QEvent::Hide)
        QTimer::singleShot(0, this, &FrozenColumns::placeView);
    return QObject::eventFilter(watched, event);
}

// A selection dragged from a frozen cell out over the other columns takes them
// in, as a drag within the grid would.
bool FrozenColumns::dragBeyond(const QMouseEvent& move) {
    const QPoint at = move.position().toPoint();
    const QModelIndex anchor = m_pressed;
    // Inside the view's own width, or without the left button, the view handles the move as usual.
    if (!(move.buttons() & Qt::LeftButton) || at.x() < m_view->viewport()->width() ||
        !anchor.isValid())
        return false;
    const QModelIndex target =
        m_grid->indexAt(m_grid->viewport()->mapFromGlobal(m_view->viewport()->mapToGlobal(at)));
    // Past the grid's cells the selection stays as it was, and the view still does not get the
    // move.
    if (!target.isValid())
        return true;
    const QAbstractItemModel* model = m_grid->model();
    const int top = std::min(anchor.row(), target.row());
    const int bottom = std::max(anchor.row(), target.row());
    QItemSelection block;
    // A selection range spans model columns, whose order may differ from the one on screen, so the
    // block is put together from one range for each run.
    for (const auto& [left, right] : m_layout->runsBetween(anchor.column(), target.column()))
        block.select(model->index(top, left), model->index(bottom, right));
    m_grid->selectionModel()->select(block, QItemSelectionModel::ClearAndSelect);
    return true;
}

void FrozenColumns::follow() {
    // The changes made below can lead back here; such a call is dropped, as the one under way does
    // the work.
    if (m_syncing)
        return;
    const QScopedValueRollback syncing(m_syncing, true);
    if (m_layout->frozenCount() == 0) {
        m_view->hide();
        return;
    }
    showFrozenColumns();
    placeView();
    m_view->show();
}

void FrozenColumns::showFrozenColumns() {
    QHeaderView* own = captions();
    const std::vector<int> shown = m_layout->shownColumns();
    const std::size_t frozen = std::size_t(m_layout->frozenCount());
    std::vector<bool> inView(std::size_t(own->count()), false);
    // Goes from left to right, so a move never disturbs the places already filled: the column
    // wanted still stands at place or beyond it. With 4, 0, 2 shown and two frozen, column 4 goes
    // to place 0, column 0 to place 1, and the loop below hides the others.
    for (std::size_t place = 0; place < frozen && place < shown.size(); ++place) {
        const int column = shown[place];
        inView[std::size_t(column)] = true;
        const int from = own->visualIndex(column);
        if (from != int(place))
            own->moveSection(from, int(place));
    }
    for (int column = 0; column < own->count(); ++column) {
        own->setSectionHidden(column, !inView[std::size_t(column)]);
        if (inView[std::size_t(column)])
            own->resizeSection(column, m_grid->columnWidth(column));
    }
    // Rows as high as the grid's, their height set at once.
    QHeaderView* rows = m_view->verticalHeader();
    if (rows->defaultSectionSize() != m_grid->verticalHeader()->defaultSectionSize())
        rows->setDefaultSectionSize(m_grid->verticalHeader()->defaultSectionSize());
    // The rows of both views start below their captions, so a different height here would put them
    // out of line.
    own->setFixedHeight(m_grid->horizontalHeader()->height());
    const QHeaderView* gridCaptions = m_grid->horizontalHeader();
    own->setSortIndicator(gridCaptions->sortIndicatorSection(), gridCaptions->sortIndicatorOrder());
}

void FrozenColumns::moveAmongFrozen(int column, int place) {
    const std::vector<int> shown = m_layout->shownColumns();
    // The header here has already taken the drop, so refusing it means setting the sections back,
    // which follow does.
    if (place < 0 || place >= std::min(m_layout->frozenCount(), int(shown.size()))) {
        follow();
        return;
    }
    QHeaderView* gridCaptions = m_grid->horizontalHeader();
    // The drag has moved only the view's header, so shown still has the order before it. place
    // counts shown columns, while the grid's visual index counts hidden sections too; hence the
    // way through the column now at that place. With 4, 0, 2 frozen, column 2 dropped at place 0
    // goes where the grid has column 4.
    gridCaptions->moveSection(gridCaptions->visualIndex(column),
                              gridCaptions->visualIndex(shown[std::size_t(place)]));
}

// eventFilter runs this from a zero timer, because a filter sees a resize before the widget has
// acted on it and the viewport's geometry would still be the old one.
void FrozenColumns::placeView() {
    if (m_layout->frozenCount() == 0)
        return;
    const QHeaderView* own = captions();
    int width = 0;
    for (int place = 0; place < own->count(); ++place) {
        const int column = own->logicalIndex(place);
        if (!own->isSectionHidden(column))
            width += own->sectionSize(column);
    }
    const QRect cells = m_grid->viewport()->geometry();
    const int top = m_grid->horizontalHeader()->isVisible()
                        ? m_grid->horizontalHeader()->geometry().top()
                        : cells.top();
    // bottom() is the last pixel inside, hence the + 1: cells from 24 to 223 with the captions at
    // 0 make the view 224 high. It never gets wider than the grid's cells.
    m_view->setGeometry(cells.left(), top, std::min(width, cells.width()),
                        cells.bottom() + 1 - top);
    // Needed because the scroll handlers skip a hidden view, and follow places the view before it
    // shows it.
    const QScopedValueRollback leading(m_leading, true);
    m_view->verticalScrollBar()->setValue(m_grid->verticalScrollBar()->value());
}

void FrozenColumns::uncoverCurrent() {
    const QModelIndex current = m_grid->currentIndex();
    // Taken and emptied before the early returns, so that no noted value serves two changes of the
    // current cell.
    const std::optional<int> sideways = std::exchange(m_sideways, std::nullopt);
    if (!m_view->isVisible() || !current.isValid())
        return;
    if (!captions()->isSectionHidden(current.column())) {
        if (sideways)
            m_grid->horizontalScrollBar()->setValue(*sideways);
        return;
    }
    const int left = m_grid->visualRect(current).left();
    // The view starts at the viewport's left edge, so its width is the first x not covered. A view
    // 180 wide and a cell starting at 150 give 30, and the grid scrolls back by that much; this
    // counts on the bar's value being in pixels.
    const int covered = m_view->width() - left;
    if (covered > 0) {
        QScrollBar* bar = m_grid->horizontalScrollBar();
        bar->setValue(bar->value() - covered);
    }
}
