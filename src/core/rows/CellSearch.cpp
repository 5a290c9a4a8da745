#include "core/rows/CellSearch.h"

#include "core/rows/RawKey.h"
#include "core/work/LoadProgress.h"
#include "core/work/Parallel.h"

#include <algorithm>
#include <atomic>

namespace {

// How much text is looked at between two looks at the cancel request.
constexpr std::size_t kSlice = std::size_t(1) << 20;
// Below this much text one thread searches alone: a second costs more than it saves.
constexpr std::size_t kParallelBytes = std::size_t(8) << 20;

// Rows of the file looked at for matching cells, through the same cutting of
// records into cells as the grid's, a block of records at a time.
class RowScan {
public:
    RowScan(const DataFile& file, int columns, const CellQuery& query, LoadProgress* progress)
        : m_file(file), m_columns(columns), m_query(query), m_progress(progress),
          m_keys(query.text, query.matchCase, file.encoding()), m_places(query, columns) {}

    const SearchedPlaces& places() const { return m_places; }
    bool cancelled() const { return m_cancelled.load(std::memory_order_relaxed); }

    // The first (or last) searched place in [from, to) of row whose cell matches.
    std::optional<int> place(std::size_t row, int from, int to, bool forward) const {
        return placeOf(m_file.cells(row, m_columns), from, to, forward);
    }

    // The first row in [first, last) with a matching cell. A long range is
    // searched in two halves at once; the second stops once the first has found
    // one.
    std::optional<std::size_t> firstRow(std::size_t first, std::size_t last) {
        const std::size_t bytes =
            last <= first ? 0 : m_file.recordStart(last - 1) - m_file.recordStart(first);
        if (Parallel::threadsFor(bytes, kParallelBytes) < 2)
            return firstRowIn(first, last, nullptr);
        const std::size_t middle = first + (last - first) / 2;
        std::atomic<bool> firstHalfFound{false};
        std::optional<std::size_t> found, later;
        Parallel::inParts(2, [&](std::size_t part) {
            if (part == 1)
                return void(later = firstRowIn(middle, last, &firstHalfFound));
            found = firstRowIn(first, middle, nullptr);
            firstHalfFound = found.has_value();
        });
        return found ? found : later;
    }

    // The last row in [first, last) with a matching cell: the rows are taken a
    // slice at a time from the end, each slice searched forwards.
    std::optional<std::size_t> lastRow(std::size_t first, std::size_t last) {
        if (first >= last)
            return std::nullopt;
        const std::size_t textBegin = m_file.recordStart(first);
        for (std::size_t end = last; end > first;) {
            const std::size_t sliceEnd = m_file.recordStart(end - 1);
            const std::size_t begin =
                rowAt(sliceEnd - std::min(sliceEnd - textBegin, kSlice), first, end);
            std::optional<std::size_t> best;
            for (auto row = firstRow(begin, end); row; row = firstRow(*row + 1, end))
                best = row;
            if (best || cancelled())
                return best;
            end = begin;
        }
        return std::nullopt;
    }

private:
    std::optional<int> placeOf(const QStringList& cells, int from, int to, bool forward) const {
        from = std::max(from, 0);
        to = std::min(to, m_places.count());
        for (int i = 0; i < to - from; ++i) {
            const int p = forward ? from + i : to - 1 - i;
            if (m_places.searched(p) && cellMatches(cells[m_places.column(p)], m_query))
                return p;
        }
        return std::nullopt;
    }

    bool anyColumnMatches(const RowBlock& block, std::size_t k) const {
        return placeOf(block.cells(k, m_columns), 0, m_places.count(), true).has_value();
    }

    // The row in [first, last) that starts at or before offset, the last such.
    std::size_t rowAt(std::size_t offset, std::size_t first, std::size_t last) const {
        while (last - first > 1) {
            const std::size_t middle = first + (last - first) / 2;
            if (m_file.recordStart(middle) <= offset)
                first = middle;
            else
                last = middle;
        }
        return first;
    }

    std::optional<std::size_t> firstRowIn(std::size_t first, std::size_t last,
                                          const std::atomic<bool>* stop) {
        std::optional<std::size_t> found;
        m_file.scan(
            first, last,
            [&](const RowBlock& block) {
                const std::optional<std::size_t> k = firstIn(block);
                if (k)
                    found = block.first + *k;
                return !k && !stopAfter(block.records.back().end - block.records.front().begin) &&
                       !(stop && stop->load(std::memory_order_relaxed));
            },
            kSlice);
        return found;
    }

    bool stopAfter(std::size_t bytes) {
        if (!m_progress)
            return false;
        m_progress->advance(bytes);
        if (m_progress->cancelled())
            m_cancelled.store(true, std::memory_order_relaxed);
        return cancelled();
    }

    // The first record of the block with a matching cell, its text searched for
    // the key first.
    std::optional<std::size_t> firstIn(const RowBlock& block) const {
        std::optional<std::size_t> found;
        RawKeys::eachHolding(block, m_keys.keyFor(block), [&](std::size_t k, std::size_t) {
            if (anyColumnMatches(block, k))
                found = k;
            return !found;
        });
        return found;
    }

    const DataFile& m_file;
    int m_columns;
    const CellQuery& m_query;
    LoadProgress* m_progress;
    RawKeys m_keys;
    SearchedPlaces m_places;
    std::atomic<bool> m_cancelled{false};
};

} // namespace

SearchedPlaces::SearchedPlaces(const CellQuery& query, int columns) : m_only(query.column) {
    if (query.shown.empty()) {
        for (int c = 0; c < columns; ++c)
            m_columns.push_back(c);
        return;
    }
    for (const int c : query.shown) {
        if (c >= 0 && c < columns)
            m_columns.push_back(c);
    }
}

bool SearchedPlaces::searchesAny() const {
    for (int p = 0; p < count(); ++p) {
        if (searched(p))
            return true;
    }
    return false;
}

int SearchedPlaces::placeOf(int column) const {
    const auto at = std::find(m_columns.begin(), m_columns.end(), column);
    return at == m_columns.end() ? -1 : int(at - m_columns.begin());
}

bool cellMatches(QStringView cell, const CellQuery& query) {
    const Qt::CaseSensitivity cs = query.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    if (query.wholeCell)
        return cell.compare(query.text, cs) == 0;
    return cell.contains(query.text, cs);
}

SearchOutcome findCell(const DataFile& file, int columns, const CellQuery& query,
                       std::optional<CellPosition> from, SearchDirection direction,
                       LoadProgress* progress) {
    SearchOutcome out;
    const std::size_t rows = file.lineCount();
    RowScan scan(file, columns, query, progress);
    const SearchedPlaces& places = scan.places();
    if (query.text.isEmpty() || rows == 0 || !places.searchesAny())
        return out;
    if (progress)
        progress->begin(std::max<std::size_t>(1, file.textSize()));
    const bool forward = direction == SearchDirection::Forward;
    const int end = places.count();
    const auto at = [&](std::size_t row, int place) {
        out.found = CellPosition{row, places.column(place)};
    };
    const auto foundIn = [&](std::optional<std::size_t> row) {
        if (row)
            at(*row, *scan.place(*row, 0, end, forward));
    };
    if (!from) {
        foundIn(forward ? scan.firstRow(0, rows) : scan.lastRow(0, rows));
        out.cancelled = scan.cancelled();
        return out;
    }
    const std::size_t r = std::min(from->row, rows - 1);
    // A column not gone through counts as standing before the row's first.
    const int c = places.placeOf(from->column);
    // The rest of from's own row, then the rows after it, then from the other end.
    if (const auto place = forward ? scan.place(r, c + 1, end, true) : scan.place(r, 0, c, false)) {
        at(r, *place);
        return out;
    }
    std::optional<std::size_t> row = forward ? scan.firstRow(r + 1, rows) : scan.lastRow(0, r);
    if (!row && !scan.cancelled()) {
        out.wrapped = true;
        row = forward ? scan.firstRow(0, r) : scan.lastRow(r + 1, rows);
    }
    foundIn(row);
    if (!row && !scan.cancelled()) {
        // Last, the part of from's row before it, and from itself.
        const auto place = forward ? scan.place(r, 0, c + 1, true) : scan.place(r, c, end, false);
        if (place)
            at(r, *place);
    }
    out.wrapped = out.wrapped && out.found;
    out.cancelled = scan.cancelled();
    return out;
}
