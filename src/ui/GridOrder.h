#pragma once

#include "core/rows/RowFilter.h"
#include "core/rows/RowOrder.h"
#include "core/rows/RowSort.h"

#include <functional>
#include <memory>
#include <optional>
#include <QObject>

class RowWindow;
class FilterBar;
class GridModel;
class LoadProgress;
class QTableView;

// Which records the grid shows and in what order: a click on a caption, or
// Ctrl+Shift+S on a cell, sorts by that column, ascending, then descending, then
// in the file's order again; the
// filter bar picks records out. Both work on a thread of their own behind a
// progress dialog; the current record stays current.
class GridOrder : public QObject {
    Q_OBJECT
public:
    GridOrder(QTableView* grid, GridModel* model, FilterBar* filterBar, RowWindow* rows);

    // Called as each sort or filter begins, with its progress; tests cancel
    // them through it.
    static inline std::function<void(LoadProgress&)> workObserver;

    // Every record in file order again, without the work of undoing: another
    // file or type is shown. The record count is the caller's to tell.
    void reset();

    // The next step of column's cycle, as a click on its caption.
    void sortBy(int column);
    // sortBy for the current cell's column (Ctrl+Shift+S); nothing without one.
    void sortCurrentColumn();
    // How the shown file's type writes its numbers; sorts read them by it.
    void setNumberFormat(const NumberFormat& numbers) { m_numbers = numbers; }
    // Sorts by column, or in file order without a direction; false when cancelled.
    bool sort(int column, std::optional<SortDirection> direction);
    int sortColumn() const { return m_sortColumn; }
    SortDirection sortDirection() const { return m_direction; }

    // Shows the records the filter bar's query picks out; false when cancelled.
    bool applyFilter();
    // Picks out the records whose cell in the current column holds the current
    // cell's text.
    void filterByValue();
    void clearFilter();
    bool filtered() const { return m_matches != nullptr; }
    // How many of the file's records were written after the rows shown were
    // sorted or filtered: they are not among them until that is done again.
    std::size_t recordsLeftOut() const;

signals:
    // The rows shown have changed: the record count is told again.
    void shownChanged();

private:
    using Order = std::shared_ptr<const RowOrder>;
    void createActions();
    // Runs work on a thread of its own behind a progress dialog; false when it
    // was cancelled.
    bool run(const QString& label, const std::function<bool(LoadProgress&)>& work);
    // The rows shown for a sort and a filter.
    static Order shownFor(const Order& sorted, const Order& matches, std::size_t records);
    // Shows order, the current record kept current where it is shown.
    void show(Order order);
    void showSortIndicator();
    void offerColumns();

    QTableView* m_grid;
    GridModel* m_model;
    RowWindow* m_rows;
    FilterBar* m_filterBar;
    NumberFormat m_numbers;
    Order m_sorted;  // every record, sorted; none in file order
    Order m_matches; // the records the filter picks out, in file order; none unfiltered
    std::size_t m_sortedRecords = 0;  // the file's records when it was sorted
    std::size_t m_matchedRecords = 0; // and when it was filtered
    int m_sortColumn = -1;
    SortDirection m_direction = SortDirection::Ascending;
};
