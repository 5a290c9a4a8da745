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
          m_keys(query.text, query.matchCase, file.encoding()) {
        m_firstColumn = query.column < 0 ? 0 : query.column;
        m_endColumn = query.column < 0 ? columns : std::min(columns, query.column + 1);
    }

    bool searchesAnyColumn() const { return m_firstColumn < m_endColumn; }
    bool cancelled() const { return m_cancelled.load(std::memory_order_relaxed); }

    // The first (or last) searched column in [from, to) of row whose cell matches.
    std::optional<int> column(std::size_t row, int from, int to, bool forward) const {
        return columnOf(m_file.cells(row, m_columns), from, to, forward);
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
    std::optional<int> columnOf(const QStringList& cells, int from, int to, bool forward) const {
        from = std::max(from, m_firstColumn);
        to = std::min(to, m_endColumn);
        for (int i = 0; i < to - from; ++i) {
            const int c = forward ? from + i : to - 1 - i;
            if (cellMatches(cells[c], m_query))
                return c;
        }
        return std::nullopt;
    }

    bool anyColumnMatches(const RowBlock& block, std::size_t k) const {
        return columnOf(block.cells(k, m_columns), m_firstColumn, m_endColumn, true).has_value();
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
    int m_firstColumn = 0;
    int m_endColumn = 0;
    std::atomic<bool> m_cancelled{false};
};

} // namespace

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
    if (query.text.isEmpty() || rows == 0 || !scan.searchesAnyColumn())
        return out;
    if (progress)
        progress->begin(std::max<std::size_t>(1, file.textSize()));
    const bool forward = direction == SearchDirection::Forward;
    const auto foundIn = [&](std::optional<std::size_t> row) {
        if (row)
            out.found = CellPosition{*row, *scan.column(*row, 0, columns, forward)};
    };
    if (!from) {
        foundIn(forward ? scan.firstRow(0, rows) : scan.lastRow(0, rows));
        out.cancelled = scan.cancelled();
        return out;
    }
    const std::size_t r = std::min(from->row, rows - 1);
    const int c = from->column;
    // The rest of from's own row, then the rows after it, then from the other end.
    if (const auto column =
            forward ? scan.column(r, c + 1, columns, true) : scan.column(r, 0, c, false)) {
        out.found = CellPosition{r, *column};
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
        const auto column =
            forward ? scan.column(r, 0, c + 1, true) : scan.column(r, c, columns, false);
        if (column)
            out.found = CellPosition{r, *column};
    }
    out.wrapped = out.wrapped && out.found;
    out.cancelled = scan.cancelled();
    return out;
}
