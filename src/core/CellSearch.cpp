#include "core/CellSearch.h"

#include "core/LoadProgress.h"

#include <algorithm>
#include <atomic>
#include <emmintrin.h>
#include <future>

namespace {

// How much text is looked at between two looks at the cancel request.
constexpr std::size_t kSlice = std::size_t(1) << 20;
// Below this much text one thread searches alone: a second costs more than it saves.
constexpr std::size_t kParallelBytes = std::size_t(8) << 20;

char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? char(c | 0x20) : c;
}

// Bytes that every line holding a match holds too, so that lines can be picked
// out of the text before their cells are cut. A cell is its line's text decoded,
// cut and trimmed, with a quoted field's doubled quotes made single: a run of the
// searched text without a quote is in the line as it is. Ignoring case, only
// ASCII letters other than s and k have no other character that folds to them
// (the long s and the Kelvin sign do, and Windows-1252 has neither), so such a
// run is compared byte by byte with ASCII case folded; s and k join it when the
// text holds neither sign.
struct RawKey {
    QByteArray bytes; // lower case when folded
    bool foldCase = false;

    bool matchesAt(const char* at) const {
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            if ((foldCase ? lowerAscii(at[i]) : at[i]) != bytes[i])
                return false;
        }
        return true;
    }
};

bool foldsFromElsewhere(QChar c) {
    const char lower = c.unicode() < 0x80 ? lowerAscii(char(c.unicode())) : 0;
    return lower == 's' || lower == 'k';
}

bool usableInKey(QChar c, bool foldCase, bool signsInText) {
    if (c == u'"')
        return false;
    if (!foldCase)
        return true;
    return c.unicode() < 0x80 && !(signsInText && foldsFromElsewhere(c));
}

std::size_t findKey(const char* text, std::size_t from, std::size_t startsBefore, std::size_t end,
                    const RawKey& key);

// Whether text holds a long s or a Kelvin sign.
bool holdsFoldingSigns(const char* text, std::size_t size, TextEncoding encoding) {
    if (encoding != TextEncoding::Utf8)
        return false;
    for (const char* sign : {"\xC5\xBF", "\xE2\x84\xAA"}) {
        if (findKey(text, 0, size, size, RawKey{QByteArray(sign), false}) < size)
            return true;
    }
    return false;
}

// The longest run of the text usable as a key, for text that holds the folding
// signs or not; nothing when there is none.
std::optional<RawKey> rawKeyFor(const CellQuery& query, TextEncoding encoding, bool signsInText) {
    const bool fold = !query.matchCase;
    qsizetype bestStart = 0, bestLength = 0, start = 0;
    for (qsizetype i = 0; i <= query.text.size(); ++i) {
        if (i < query.text.size() && usableInKey(query.text[i], fold, signsInText))
            continue;
        if (i - start > bestLength) {
            bestStart = start;
            bestLength = i - start;
        }
        start = i + 1;
    }
    if (bestLength == 0)
        return std::nullopt;
    const QString run = query.text.mid(bestStart, bestLength);
    const auto bytes = encodeText(fold ? run.toLower() : run, encoding);
    if (!bytes || bytes->isEmpty())
        return std::nullopt;
    return RawKey{*bytes, fold};
}

// The first place at or after from and before startsBefore where key begins,
// within text that ends at end; end when there is none. Sixteen places are
// tried at a time on the key's first and last bytes.
std::size_t findKey(const char* text, std::size_t from, std::size_t startsBefore, std::size_t end,
                    const RawKey& key) {
    const auto m = std::size_t(key.bytes.size());
    if (end < from + m)
        return end;
    const std::size_t last = std::min(startsBefore - 1, end - m); // the last place it may begin
    const auto byteOf = [&key](qsizetype i) { return char(key.bytes[i]); };
    const auto foldOf = [&key](char c) {
        return char(key.foldCase && c >= 'a' && c <= 'z' ? 0x20 : 0);
    };
    const __m128i first = _mm_set1_epi8(byteOf(0));
    const __m128i firstFold = _mm_set1_epi8(foldOf(byteOf(0)));
    const __m128i final = _mm_set1_epi8(byteOf(qsizetype(m) - 1));
    const __m128i finalFold = _mm_set1_epi8(foldOf(byteOf(qsizetype(m) - 1)));
    std::size_t p = from;
    for (; p + 15 <= last; p += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + p));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + p + m - 1));
        unsigned mask = unsigned(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(a, firstFold), first),
                                            _mm_cmpeq_epi8(_mm_or_si128(b, finalFold), final))));
        while (mask) {
            const std::size_t at = p + std::size_t(__builtin_ctz(mask));
            if (key.matchesAt(text + at))
                return at;
            mask &= mask - 1;
        }
    }
    for (; p <= last; ++p) {
        if (key.matchesAt(text + p))
            return p;
    }
    return end;
}

// Rows of the file looked at for matching cells, through the same cutting of
// records into cells as the grid's, a block of records at a time.
class RowScan {
public:
    RowScan(const DataFile& file, int columns, const CellQuery& query, LoadProgress* progress)
        : m_file(file), m_columns(columns), m_query(query), m_progress(progress),
          m_key(rawKeyFor(query, file.encoding(), false)) {
        m_firstColumn = query.column < 0 ? 0 : query.column;
        m_endColumn = query.column < 0 ? columns : std::min(columns, query.column + 1);
        // Text holding a long s or a Kelvin sign needs a key that leaves s and k out.
        m_checkSigns = !query.matchCase && m_key && file.encoding() == TextEncoding::Utf8 &&
                       std::any_of(query.text.begin(), query.text.end(), foldsFromElsewhere);
        if (m_checkSigns)
            m_signKey = rawKeyFor(query, file.encoding(), true);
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
        if (last <= first ||
            m_file.recordStart(last - 1) - m_file.recordStart(first) < kParallelBytes)
            return firstRowIn(first, last, nullptr);
        const std::size_t middle = first + (last - first) / 2;
        std::atomic<bool> firstHalfFound{false};
        auto later = std::async(std::launch::async,
                                [&] { return firstRowIn(middle, last, &firstHalfFound); });
        const std::optional<std::size_t> found = firstRowIn(first, middle, nullptr);
        firstHalfFound = found.has_value();
        const std::optional<std::size_t> other = later.get();
        return found ? found : other;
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

    std::optional<std::size_t> firstIn(const RowBlock& block) const {
        const RawKey* key = m_key ? &*m_key : nullptr;
        if (m_checkSigns && holdsFoldingSigns(block.text, block.records.back().end, block.encoding))
            key = m_signKey ? &*m_signKey : nullptr;
        return key ? firstByKey(block, *key) : firstByCells(block);
    }

    // The first record of the block with a matching cell, its text searched for
    // the key first.
    std::optional<std::size_t> firstByKey(const RowBlock& block, const RawKey& key) const {
        const std::size_t end = block.records.back().end;
        const auto recordAt = [&block](std::size_t offset) {
            const auto after =
                std::upper_bound(block.records.begin(), block.records.end(), offset,
                                 [](std::size_t at, const ByteSpan& r) { return at < r.begin; });
            return std::size_t(after - block.records.begin()) - 1;
        };
        std::size_t p = block.records.front().begin;
        while (p < end) {
            const std::size_t hit = findKey(block.text, p, end, end, key);
            if (hit >= end)
                break;
            const std::size_t k = recordAt(hit);
            if (anyColumnMatches(block, k))
                return k;
            p = k + 1 < block.size() ? block.records[k + 1].begin : end;
        }
        return std::nullopt;
    }

    std::optional<std::size_t> firstByCells(const RowBlock& block) const {
        for (std::size_t k = 0; k < block.size(); ++k) {
            if (anyColumnMatches(block, k))
                return k;
        }
        return std::nullopt;
    }

    const DataFile& m_file;
    int m_columns;
    const CellQuery& m_query;
    LoadProgress* m_progress;
    std::optional<RawKey> m_key;
    std::optional<RawKey> m_signKey; // the key for text that holds the folding signs
    bool m_checkSigns = false;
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
