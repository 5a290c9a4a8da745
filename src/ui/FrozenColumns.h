#pragma once

#include <optional>
#include <QObject>
#include <QPersistentModelIndex>

class ColumnLayout;
class QHeaderView;
class QMouseEvent;
class QTableView;

// The first columns as shown held in place while the others scroll sideways: a
// second view over the grid's left part, right of the row numbers, showing the
// frozen columns of the same model with the same selection. It follows the
// grid's rows as they scroll, its row heights and column widths; the grid's
// other columns pass under it. A current cell that would be hidden under it is
// scrolled out from under it.
class FrozenColumns : public QObject {
    Q_OBJECT
public:
    FrozenColumns(QTableView* grid, ColumnLayout* layout);

    // The frozen view and its captions; hidden while no column is frozen.
    QTableView* view() const { return m_view; }
    QHeaderView* captions() const;

    // Puts the view over the frozen columns as they stand now.
    void follow();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showFrozenColumns();
    void placeView();
    // Moves column, dragged among the frozen captions, to the frozen place
    // place in the grid; a drop past them puts the view back as it was.
    void moveAmongFrozen(int column, int place);
    bool dragBeyond(const QMouseEvent& move);
    // Scrolls the grid so that its current cell is not under the view.
    void uncoverCurrent();

    QTableView* m_grid;
    ColumnLayout* m_layout;
    QTableView* m_view;
    bool m_syncing = false;
    bool m_leading = false; // the grid's rows are scrolled to
    // The grid's sideways scroll before a key or click that may make a frozen
    // cell current.
    std::optional<int> m_sideways;
    // The cell a press in the view was on: where a drag's selection starts.
    QPersistentModelIndex m_pressed;
};
