#include "core/CellSearch.h"

#include "core/LoadProgress.h"

#include <algorithm>
#include <emmintrin.h>

namespace {

// How much text is looked at between two looks at the cancel request.
constexpr std::size_t kSlice = std::size_t(1) << 20;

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

// Whether the file's text holds a long s or a Kelvin sign.
bool holdsFoldingSigns(const DataFile& file) {
    if (file.encoding() != TextEncoding::Utf8)
        return false;
    const std::size_t size = file.textSize();
    for (const char* sign : {"\xC5\xBF", "\xE2\x84\xAA"}) {
        if (findKey(file.text(), 0, size, size, RawKey{QByteArray(sign), false}) < size)
            return true;
    }
    return false;
}

// The longest run of the text usable as a key; nothing when there is none.
std::optional<RawKey> rawKeyFor(const CellQuery& query, const DataFile& file) {
    const bool fold = !query.matchCase;
    const bool signsInText =
        fold && std::any_of(query.text.begin(), query.text.end(), foldsFromElsewhere) &&
        holdsFoldingSigns(file);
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
    const auto bytes = encodeText(fold ? run.toLower() : run, file.encoding());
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
// lines into cells as the grid's.
class RowScan {
public:
    RowScan(const DataFile& file, int columns, const CellQuery& query, LoadProgress* progress)
        : m_file(file), m_columns(columns), m_query(query), m_progress(progress),
          m_key(rawKeyFor(query, file)) {
        m_firstColumn = query.column < 0 ? 0 : query.column;
        m_endColumn = query.column < 0 ? columns : std::min(columns, query.column + 1);
    }

    bool searchesAnyColumn() const { return m_firstColumn < m_endColumn; }
    bool cancelled() const { return m_cancelled; }

    // The first (or last) searched column in [from, to) of row whose cell matches.
    std::optional<int> column(std::size_t row, int from, int to, bool forward) const {
        from = std::max(from, m_firstColumn);
        to = std::min(to, m_endColumn);
        if (from >= to)
            return std::nullopt;
        const QStringList cells = m_file.cells(row, m_columns);
        for (int i = 0; i < to - from; ++i) {
            const int c = forward ? from + i : to - 1 - i;
            if (cellMatches(cells[c], m_query))
                return c;
        }
        return std::nullopt;
    }

    // The first row in [first, last) with a matching cell.
    std::optional<std::size_t> firstRow(std::size_t first, std::size_t last) {
        if (first >= last)
            return std::nullopt;
        return m_key ? firstRowByKey(first, last) : firstRowByCells(first, last);
    }

    // The last row in [first, last) with a matching cell: the text is taken a
    // slice at a time from the end, each slice searched forwards.
    std::optional<std::size_t> lastRow(std::size_t first, std::size_t last) {
        const std::size_t textBegin = first < last ? m_file.line(first).begin : 0;
        for (std::size_t end = last; end > first;) {
            const std::size_t sliceEnd = m_file.line(end - 1).end;
            const std::size_t begin =
                rowAt(sliceEnd - std::min(sliceEnd - textBegin, kSlice), first, end);
            std::optional<std::size_t> best;
            for (auto row = firstRow(begin, end); row; row = firstRow(*row + 1, end))
                best = row;
            if (best || m_cancelled)
                return best;
            end = begin;
        }
        return std::nullopt;
    }

private:
    bool anyColumnMatches(std::size_t row) const {
        return column(row, m_firstColumn, m_endColumn, true).has_value();
    }

    // The row in [first, last) whose line holds offset.
    std::size_t rowAt(std::size_t offset, std::size_t first, std::size_t last) const {
        while (last - first > 1) {
            const std::size_t middle = first + (last - first) / 2;
            if (m_file.line(middle).begin <= offset)
                first = middle;
            else
                last = middle;
        }
        return first;
    }

    bool stopAfter(std::size_t bytes) {
        if (!m_progress)
            return false;
        m_progress->advance(bytes);
        m_cancelled = m_progress->cancelled();
        return m_cancelled;
    }

    std::optional<std::size_t> firstRowByKey(std::size_t first, std::size_t last) {
        const char* text = m_file.text();
        const std::size_t textEnd = m_file.line(last - 1).end;
        std::size_t p = m_file.line(first).begin;
        while (p < textEnd) {
            const std::size_t sliceStart = p;
            const std::size_t sliceEnd = std::min(textEnd, p + kSlice);
            while (p < sliceEnd) {
                const std::size_t hit = findKey(text, p, sliceEnd, textEnd, *m_key);
                if (hit >= sliceEnd) {
                    p = sliceEnd;
                    break;
                }
                const std::size_t row = rowAt(hit, first, last);
                if (anyColumnMatches(row))
                    return row;
                p = row + 1 < last ? m_file.line(row + 1).begin : textEnd;
            }
            if (stopAfter(p - sliceStart))
                return std::nullopt;
        }
        return std::nullopt;
    }

    std::optional<std::size_t> firstRowByCells(std::size_t first, std::size_t last) {
        constexpr std::size_t kRowsBetweenLooks = 4096;
        std::size_t counted = m_file.line(first).begin;
        for (std::size_t row = first; row < last; ++row) {
            if (anyColumnMatches(row))
                return row;
            if ((row - first) % kRowsBetweenLooks == kRowsBetweenLooks - 1) {
                const std::size_t reached = m_file.line(row).end;
                if (stopAfter(reached - counted))
                    return std::nullopt;
                counted = reached;
            }
        }
        return std::nullopt;
    }

    const DataFile& m_file;
    int m_columns;
    const CellQuery& m_query;
    LoadProgress* m_progress;
    std::optional<RawKey> m_key;
    int m_firstColumn = 0;
    int m_endColumn = 0;
    bool m_cancelled = false;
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
