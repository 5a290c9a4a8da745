#include "core/rows/RowFilter.h"

#include "core/rows/CellSearch.h"
#include "core/rows/RawKey.h"
#include "core/split/CellBytes.h"
#include "core/work/LoadProgress.h"
#include "core/work/Parallel.h"

#include <algorithm>
#include <QRegularExpression>
#include <string_view>

namespace {

QRegularExpression patternOf(const RowFilterQuery& query) {
    return QRegularExpression(query.wholeCell ? QRegularExpression::anchoredPattern(query.text)
                                              : query.text,
                              query.matchCase ? QRegularExpression::NoPatternOption
                                              : QRegularExpression::CaseInsensitiveOption);
}

// Whether a cell matches the query. A cell that is ASCII is looked at in the
// file's bytes when the text is ASCII too: no other character then folds to one
// of the text's.
class CellTest {
public:
    explicit CellTest(const RowFilterQuery& query)
        : m_cellQuery{query.text, query.matchCase, query.wholeCell, -1},
          m_regular(query.regularExpression) {
        if (m_regular) {
            m_pattern = patternOf(query);
            m_pattern.optimize();
        } else if (std::all_of(query.text.begin(), query.text.end(),
                               [](QChar c) { return c.unicode() < 0x80; })) {
            const QByteArray latin = query.text.toLatin1();
            m_text = RawKey{query.matchCase ? latin : latin.toLower(), !query.matchCase};
            m_ascii = true;
        }
        m_matchesEmpty = m_regular ? m_pattern.match(QString()).hasMatch() : query.text.isEmpty();
    }

    // Whether an empty cell, one a record lacks, matches.
    bool matchesEmpty() const { return m_matchesEmpty; }

    // Whether key is the text as this test compares it, so that where key first
    // appears in a record tells about its ASCII cells.
    bool comparesAs(const RawKey* key) const {
        return m_ascii && key && key->bytes == m_text.bytes && key->foldCase == m_text.foldCase;
    }

    // Whether the field's cell matches; hit is where the text first appears in
    // its record, when known (comparesAs), or SIZE_MAX.
    bool matches(const RowBlock& block, ByteSpan field, std::size_t hit = SIZE_MAX) const {
        if (m_ascii) {
            const ByteSpan shown = asciiCell(block.text, field, block.rule);
            const std::size_t length = std::size_t(m_text.bytes.size());
            if (shown.begin <= shown.end && m_cellQuery.wholeCell)
                return shown.end - shown.begin == length &&
                       holds(std::string_view(block.text + shown.begin, length));
            if (shown.begin <= shown.end && hit != SIZE_MAX && hit >= shown.begin)
                return hit + length <= shown.end;
            if (shown.begin <= shown.end)
                return holds(std::string_view(block.text + shown.begin, shown.end - shown.begin));
        }
        const QString cell = block.fieldOf(field);
        return m_regular ? m_pattern.match(cell).hasMatch() : cellMatches(cell, m_cellQuery);
    }

private:
    bool holds(std::string_view cell) const {
        return m_text.bytes.isEmpty() ||
               findKey(cell.data(), 0, cell.size(), cell.size(), m_text) < cell.size();
    }

    CellQuery m_cellQuery;
    bool m_regular;
    QRegularExpression m_pattern;
    bool m_ascii = false;
    bool m_matchesEmpty = false;
    RawKey m_text; // the ASCII text, in lower case unless the case must match
};

// The matching records of [first, last), in order; nothing when cancelled.
// Without a pattern, only records holding the text's key are cut into cells.
std::optional<RowOrder> matchesIn(const DataFile& file, int columns, const RowFilterQuery& query,
                                  std::size_t first, std::size_t last, LoadProgress* progress) {
    const CellTest test(query);
    const int from = query.column < 0 ? 0 : query.column;
    const int to = query.column < 0 ? columns : std::min(columns, query.column + 1);
    std::optional<RawKeys> keys;
    if (!query.regularExpression && !query.text.isEmpty())
        keys.emplace(query.text, query.matchCase, file.encoding());
    std::vector<ByteSpan> spans(std::size_t(std::max(to, 1)));
    RowOrder matches(file.lineCount());
    const auto look = [&](const RowBlock& block, std::size_t k, std::size_t hit) {
        const int count = block.cut(k, to, spans.data());
        bool match = count < to && test.matchesEmpty();
        for (int c = from; c < count && !match; ++c)
            match = test.matches(block, spans[std::size_t(c)], hit);
        if (match)
            matches.push(block.first + k);
        return true;
    };
    bool going = true;
    file.scan(first, last, [&](const RowBlock& block) {
        const RawKey* key = keys ? keys->keyFor(block) : nullptr;
        const bool hitTells = test.comparesAs(key);
        if (from < to)
            RawKeys::eachHolding(block, key, [&](std::size_t k, std::size_t hit) {
                return look(block, k, hitTells ? hit : SIZE_MAX);
            });
        if (progress) {
            progress->advance(block.size());
            going = !progress->cancelled();
        }
        return going;
    });
    if (!going)
        return std::nullopt;
    return matches;
}

} // namespace

QString filterError(const RowFilterQuery& query) {
    if (!query.regularExpression)
        return {};
    const QRegularExpression pattern = patternOf(query);
    return pattern.isValid() ? QString() : pattern.errorString();
}

std::optional<RowOrder> filterRows(const DataFile& file, int columns, const RowFilterQuery& query,
                                   LoadProgress* progress) {
    return filterRecords(file, columns, query, 0, file.lineCount(), progress);
}

std::optional<RowOrder> filterRecords(const DataFile& file, int columns,
                                      const RowFilterQuery& query, std::size_t first,
                                      std::size_t last, LoadProgress* progress) {
    last = std::min(last, file.lineCount());
    first = std::min(first, last);
    const std::size_t records = last - first;
    if (!filterError(query).isEmpty())
        return RowOrder(file.lineCount());
    if (progress)
        progress->begin(std::max<std::size_t>(1, records));
    const std::size_t parts = Parallel::threadsFor(records, 4096, true);
    std::vector<std::optional<RowOrder>> found(parts);
    Parallel::inParts(parts, [&](std::size_t part) {
        found[part] = matchesIn(file, columns, query, first + records * part / parts,
                                first + records * (part + 1) / parts, progress);
    });
    if (std::any_of(found.begin(), found.end(), [](const auto& part) { return !part; }))
        return std::nullopt;
    RowOrder matches = std::move(*found.front());
    for (std::size_t part = 1; part < parts; ++part)
        matches.append(std::move(*found[part]));
    return matches;
}
