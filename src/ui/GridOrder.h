#pragma once

#include "core/rows/GrownRows.h"
#include "core/rows/MultiSort.h"
#include "core/rows/RowFilter.h"
#include "core/rows/RowOrder.h"
#include "core/rows/RowSort.h"

#include <functional>
#include <memory>
#include <optional>
#include <QFutureWatcher>
#include <QObject>

class RowWindow;
class FilterBar;
class GridModel;
class LoadProgress;
class QPushButton;
class QHeaderView;
class QTableView;

// Which records the grid shows and in what order: a click on a caption, or
// Ctrl+Shift+S on a cell, sorts by that column, ascending, then descending, then
// in the file's order again; Shift and a click, or Ctrl+Alt+S, adds the column
// as the sort's next key, and takes it through the same cycle, the other keys
// staying; the
// filter bar picks records out. Both work on a thread of their own behind a
// progress dialog; the current record stays current. When the file grows, the
// records written since join the rows shown once the filter in force has tested
// them (off the GUI thread); under a sort they stand after the sorted rows, out
// of order, and a button sorts again.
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
    // The next step of column's cycle as one of several keys, as Shift and a
    // click on its caption: added as the last key, ascending; descending; no
    // longer a key.
    void sortAlsoBy(int column);
    // sortAlsoBy for the current cell's column (Ctrl+Alt+S).
    void sortAlsoByCurrentColumn();
    // How the shown file's type writes its numbers; sorts read them by it.
    void setNumberFormat(const NumberFormat& numbers) { m_numbers = numbers; }
    // Sorts by column, or in file order without a direction; false when cancelled.
    bool sort(int column, std::optional<SortDirection> direction);
    // Sorts by keys, the first the most significant, or in file order without
    // any; false when cancelled.
    bool sort(const std::vector<SortKey>& keys);
    const std::vector<SortKey>& sortKeys() const { return m_keys; }
    // The first key's column (-1 in file order) and direction.
    int sortColumn() const { return m_keys.empty() ? -1 : m_keys.front().column; }
    SortDirection sortDirection() const {
        return m_keys.empty() ? SortDirection::Ascending : m_keys.front().direction;
    }

    // Shows the records the filter bar's query picks out; false when cancelled.
    bool applyFilter();
    // Picks out the records whose cell in the current column holds the current
    // cell's text.
    void filterByValue();
    // Picks out the records whose cell in column is text, exactly; false when
    // cancelled.
    bool filterByCell(int column, const QString& text);
    void clearFilter();
    bool filtered() const { return m_matches != nullptr; }
    // The records the filter picks out, in file order; none unfiltered.
    std::shared_ptr<const RowOrder> matches() const { return m_matches; }
    const NumberFormat& numberFormat() const { return m_numbers; }
    // The file shown has grown (GridModel::showGrownFile): its new records are
    // tested and join the rows shown, the rows there before keeping their places.
    void takeInGrowth();
    // How many of the file's records written since the rows were sorted or
    // filtered are not yet among them: none while they are being taken in.
    std::size_t recordsLeftOut() const;
    // How many records were written after the rows were sorted: those shown
    // stand after the others, out of order.
    std::size_t recordsUnsorted() const;
    // A click on one of header's captions sorts by its column, Shift and a click
    // adds it as a key; the grid's own captions are set up so from the start.
    void sortByCaptionsOf(QHeaderView* header);
    // Sorts the rows again as they are sorted; shown while some are out of order.
    QPushButton* sortAgainButton() const { return m_sortAgain; }

signals:
    // The rows shown have changed: the record count is told again.
    void shownChanged();

protected:
    // Notes whether Shift was held on a click on the captions.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using Order = std::shared_ptr<const RowOrder>;
    void createActions();
    // Sets the filter bar to query and shows the rows it picks out.
    bool filterBy(const RowFilterQuery& query);
    // Runs work on a thread of its own behind a progress dialog; false when it
    // was cancelled.
    bool run(const QString& label, const std::function<bool(LoadProgress&)>& work);
    // The rows shown for a sort of sortedRecords and a filter, of the file's
    // records: those written after the sort follow the sorted ones.
    static Order shownFor(const Order& sorted, std::size_t sortedRecords, const Order& matches,
                          std::size_t records);
    // Shows order, chosen from the file's first records, the current record
    // kept current where it is shown.
    void show(Order order, std::size_t records);
    void grownTaken();
    // The caption's arrow for a sort by one key; for several, each key's place
    // and direction in its caption.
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
    std::size_t m_shownRecords = 0;   // the records the rows shown were chosen from
    RowFilterQuery m_query;           // the filter in force
    QPushButton* m_sortAgain;
    // Growth being taken in, and the order shown when it began: a result for
    // rows shown no longer is dropped.
    QFutureWatcher<std::optional<ShownRows>> m_growth;
    std::shared_ptr<LoadProgress> m_growthProgress;
    unsigned m_shownVersion = 0;
    unsigned m_growthVersion = 0;
    bool m_growthPending = false; // the file grew again meanwhile
    std::vector<SortKey> m_keys;  // none in file order
    bool m_shiftClick = false;    // the last click on a caption was with Shift
};
