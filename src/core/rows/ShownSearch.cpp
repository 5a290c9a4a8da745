#include "core/rows/ShownSearch.h"

#include "core/work/LoadProgress.h"

#include <algorithm>

namespace {

// The rows of an order looked at for matching cells.
class ShownScan {
public:
    ShownScan(const DataFile& file, int columns, const CellQuery& query, const RowOrder& order,
              bool forward, LoadProgress* progress)
        : m_file(file), m_columns(columns), m_query(query), m_order(order), m_forward(forward),
          m_progress(progress), m_places(query, columns) {}

    const SearchedPlaces& places() const { return m_places; }
    bool cancelled() const { return m_cancelled; }

    // The first searched place in [from, to) of row whose cell matches, from
    // the right going backwards.
    std::optional<int> place(std::size_t row, int from, int to) const {
        from = std::max(from, 0);
        to = std::min(to, m_places.count());
        if (from >= to)
            return std::nullopt;
        const QStringList cells = m_file.cells(m_order[row], m_columns);
        for (int i = 0; i < to - from; ++i) {
            const int p = m_forward ? from + i : to - 1 - i;
            if (m_places.searched(p) && cellMatches(cells[m_places.column(p)], m_query))
                return p;
        }
        return std::nullopt;
    }

    // The first row with a match among count rows from start on, in the
    // direction of the search and round the end of the order.
    std::optional<std::size_t> row(std::size_t start, std::size_t count) {
        const std::size_t rows = m_order.size();
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t row = m_forward ? (start + i) % rows : (start + rows - i) % rows;
            if (place(row, 0, m_places.count()))
                return row;
            if (i % kRowsBetweenLooks == kRowsBetweenLooks - 1 && stop())
                return std::nullopt;
        }
        return std::nullopt;
    }

private:
    static constexpr std::size_t kRowsBetweenLooks = 4096;

    bool stop() {
        if (!m_progress)
            return false;
        m_progress->advance(kRowsBetweenLooks);
        m_cancelled = m_progress->cancelled();
        return m_cancelled;
    }

    const DataFile& m_file;
    int m_columns;
    const CellQuery& m_query;
    const RowOrder& m_order;
    bool m_forward;
    LoadProgress* m_progress;
    SearchedPlaces m_places;
    bool m_cancelled = false;
};

} // namespace

SearchOutcome findShownCell(const DataFile& file, int columns, const CellQuery& query,
                            const RowOrder& order, std::optional<CellPosition> from,
                            SearchDirection direction, LoadProgress* progress) {
    SearchOutcome out;
    const std::size_t rows = order.size();
    const bool forward = direction == SearchDirection::Forward;
    ShownScan scan(file, columns, query, order, forward, progress);
    const SearchedPlaces& places = scan.places();
    if (query.text.isEmpty() || rows == 0 || !places.searchesAny())
        return out;
    if (progress)
        progress->begin(rows);
    const int end = places.count();
    const auto found = [&](std::size_t row, int place) {
        out.found = CellPosition{row, places.column(place)};
        return out;
    };
    if (!from) {
        const auto row = scan.row(forward ? 0 : rows - 1, rows);
        out.cancelled = scan.cancelled();
        return row ? found(*row, *scan.place(*row, 0, end)) : out;
    }
    const std::size_t r = std::min(from->row, rows - 1);
    // A column not gone through counts as standing before the row's first.
    const int c = places.placeOf(from->column);
    // The rest of from's row, the other rows round the end, and last the part of
    // from's row before it, from itself included.
    if (const auto place = forward ? scan.place(r, c + 1, end) : scan.place(r, 0, c))
        return found(r, *place);
    const std::size_t next = forward ? (r + 1) % rows : (r + rows - 1) % rows;
    if (const auto row = scan.row(next, rows - 1)) {
        out.wrapped = forward ? *row < r : *row > r;
        return found(*row, *scan.place(*row, 0, end));
    }
    out.cancelled = scan.cancelled();
    if (out.cancelled)
        return out;
    const auto place = forward ? scan.place(r, 0, c + 1) : scan.place(r, c, end);
    if (place) {
        out.wrapped = true;
        return found(r, *place);
    }
    return out;
}
