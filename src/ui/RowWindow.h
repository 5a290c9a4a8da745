#pragma once

#include "core/rows/CellSearch.h"
#include "core/rows/CopiedText.h"

#include <cstddef>
#include <optional>
#include <QAbstractItemView>
#include <QObject>
#include <vector>

class ColumnLayout;
class GridModel;
class QKeyEvent;
class QMouseEvent;
class QScrollBar;
class QTableView;

// Takes a grid through more rows than GridModel gives its view at once. While
// the file has more rows than the window, a scroll bar of this class's own
// stands for all of them in place of the view's (which goes on moving through
// the window, hidden). The window moves when the rows on screen come near its
// edges, before a key would take the current cell out of it, and to any cell
// gone to. The current cell and the selection are kept in shown rows, also
// while they are outside the window.
class RowWindow : public QObject {
    Q_OBJECT
public:
    RowWindow(QTableView* grid, GridModel* model, const ColumnLayout* layout);

    // The current cell in shown rows; also while it is outside the window.
    std::optional<CellPosition> current() const;
    // The selection's rectangle in shown rows and the places of the columns
    // shown (ColumnLayout::shownColumns); the current cell when nothing is
    // selected.
    std::optional<CellBlock> selectedBlock() const;
    // Makes the cell current and brings it into sight.
    void goTo(CellPosition cell,
              QAbstractItemView::ScrollHint hint = QAbstractItemView::EnsureVisible);

    // Whether the last row is in sight at the bottom.
    bool atEnd() const;
    // Brings the last rows into sight, the current cell left where it is.
    void showEnd();

    // The scroll bar over all rows; hidden while the window holds every row.
    QScrollBar* scrollBar() const { return m_bar; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Selected rows and columns, in shown rows.
    struct Rectangle {
        std::size_t top;
        std::size_t bottom;
        int left;
        int right;
    };

    bool windowed() const;
    // True when the event was dealt with here.
    bool beforeKey(const QKeyEvent& key);
    bool pressOnCells(const QMouseEvent& press);
    bool pressOnRowNumbers(const QMouseEvent& press);
    // Selects rectangle alone and makes cell current.
    void selectOnly(const std::vector<Rectangle>& rectangles, CellPosition cell);
    // Rows top to bottom of the columns that stand from one column to another as
    // shown, which may lie apart in the file: a rectangle for each run of them.
    std::vector<Rectangle> blockBetween(std::size_t top, std::size_t bottom, int from,
                                        int to) const;
    void viewScrolled();
    void barMoved(int value);
    void updateBar();
    // Moves the window unless shown rows first..last lie well inside it.
    void makeRoomFor(std::size_t first, std::size_t last);
    void moveWindow(std::size_t start);
    std::vector<Rectangle> selection() const;
    void select(const std::vector<Rectangle>& rectangles);
    void forget();

    QTableView* m_grid;
    // Events come here while the grid is taken down too: only pointers are compared.
    QObject* m_cells;
    QObject* m_rowNumbers;
    GridModel* m_model;
    const ColumnLayout* m_layout;
    QScrollBar* m_bar;
    std::optional<CellPosition> m_parkedCurrent;
    std::vector<Rectangle> m_parkedSelection;
    bool m_selectionParked = false;
    bool m_moving = false;
    // Where rows were last chosen by their numbers, and the window then: the view
    // keeps that row as a window row.
    std::optional<std::size_t> m_rowAnchor;
    std::size_t m_rowAnchorWindow = 0;
};
