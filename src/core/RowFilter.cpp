/*
 * Finds the records whose cells match a text or a pattern and returns their numbers in file order.
 * filterRows splits the records between up to four threads; each runs markMatches with a CellTest
 * of its own and sets bits in one shared bitmap, which becomes a RowOrder once all of them have
 * ended. An empty order means that nothing matched or that the pattern is invalid, which
 * filterError tells apart; nullopt means the work was cancelled.
 */
#include "core/RowFilter.h"

#include "core/CellBytes.h"
#include "core/CellSearch.h"
#include "core/LoadProgress.h"

#include <algorithm>
#include <bit>
#include <future>
#include <QRegularExpression>
#include <string_view>
#include <thread>

namespace {

// filterError and CellTest both build their pattern here, so the pattern checked is the one that
// runs.
QRegularExpression patternOf(const RowFilterQuery& query) {
    return QRegularExpression(query.text, query.matchCase
                                              ? QRegularExpression::NoPatternOption
                                              : QRegularExpression::CaseInsensitiveOption);
}

char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? char(c | 0x20) : c;
}

// Whether a cell matches the query. A cell that is ASCII is looked at in the
// file's bytes when the text is ASCII too: no other character then folds to one
// of the text's.
class CellTest {
public:
    explicit CellTest(const RowFilterQuery& query)
        : m_cellQuery{query.text, query.matchCase, false, -1}, m_regular(query.regularExpression) {
        if (m_regular) {
            m_pattern = patternOf(query);
            m_pattern.optimize();
        } else if (std::all_of(query.text.begin(), query.text.end(),
                               [](QChar c) { return c.unicode() < 0x80; })) {
            const QByteArray latin = query.text.toLatin1();
            m_bytes = query.matchCase ? latin : latin.toLower();
            m_ascii = true;
        }
        // A cell the record lacks has no span to test, so its answer is worked out once: the
        // pattern ^$ gives true, a+ gives false.
        m_matchesEmpty = m_regular ? m_pattern.match(QString()).hasMatch() : query.text.isEmpty();
    }

    // Whether an empty cell, one a record lacks, matches.
    bool matchesEmpty() const { return m_matchesEmpty; }

    bool matches(const RowBlock& block, ByteSpan field) const {
        if (m_ascii) {
            const ByteSpan shown = asciiCell(block.text, field, block.rule);
            // A span that begins past its end says the bytes cannot be used as they stand; the
            // cell is then decoded and compared as a QString.
            if (shown.begin <= shown.end)
                return holds(std::string_view(block.text + shown.begin, shown.end - shown.begin));
        }
        const QString cell = block.fieldOf(field);
        return m_regular ? m_pattern.match(cell).hasMatch() : cellMatches(cell, m_cellQuery);
    }

private:
    bool holds(std::string_view cell) const {
        const std::string_view text(m_bytes.constData(), std::size_t(m_bytes.size()));
        if (m_cellQuery.matchCase)
            return cell.find(text) != std::string_view::npos;
        if (text.empty())
            return true;
        // Only the cell is folded here, as m_bytes is already lower case. The bound is a sum
        // because cell.size() - text.size() would wrap for a cell shorter than the text.
        for (std::size_t at = 0; at + text.size() <= cell.size(); ++at) {
            std::size_t i = 0;
            while (i < text.size() && lowerAscii(cell[at + i]) == text[i])
                ++i;
            if (i == text.size())
                return true;
        }
        return false;
    }

    CellQuery m_cellQuery;
    bool m_regular;
    QRegularExpression m_pattern;
    bool m_ascii = false;
    bool m_matchesEmpty = false;
    QByteArray m_bytes; // lower case unless the case must match
};

// Marks the matching records of [first, last) in marks, a bit each; false when
// cancelled.
bool markMatches(const DataFile& file, int columns, const RowFilterQuery& query, std::size_t first,
                 std::size_t last, std::vector<std::uint64_t>& marks, LoadProgress* progress) {
    const CellTest test(query);
    const int from = query.column < 0 ? 0 : query.column;
    // A negative column tests them all. Column 2 of 5 gives [2, 3); column 7 of 5 gives from = 7
    // and to = 5, so no record matches.
    const int to = query.column < 0 ? columns : std::min(columns, query.column + 1);
    std::vector<ByteSpan> spans(std::size_t(std::max(to, 1)));
    bool going = true;
    file.scan(first, last, [&](const RowBlock& block) {
        for (std::size_t k = 0; k < block.size() && from < to; ++k) {
            const int count = block.cut(k, to, spans.data());
            // With to = 3, a record of two fields has count 2: its third cell is missing and
            // counts as empty.
            bool match = count < to && test.matchesEmpty();
            for (int c = from; c < count && !match; ++c)
                match = test.matches(block, spans[std::size_t(c)]);
            if (match) {
                const std::size_t record = block.first + k;
                // Parts write here without a lock, which holds only while no two of them share a
                // word.
                marks[record / 64] |= std::uint64_t(1) << (record % 64);
            }
        }
        if (progress) {
            progress->advance(block.size());
            going = !progress->cancelled();
        }
        return going;
    });
    return going;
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
    const std::size_t records = file.lineCount();
    if (!filterError(query).isEmpty())
        return RowOrder(records);
    if (progress)
        progress->begin(std::max<std::size_t>(1, records));
    // A bit for each record while they are looked at; the parts meet at whole
    // words of it.
    std::vector<std::uint64_t> marks((records + 63) / 64);
    const std::size_t parts = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 4);
    // Rounded up so that the parts cover every word: 1000 records take 16 words, 4 for each of
    // four parts, and the last part gets [768, 1000). With few records, later parts are empty.
    const std::size_t wordsEach = (marks.size() + parts - 1) / parts;
    // Declared after marks: if an exception leaves this function, the futures are destroyed first
    // and wait for their threads, which still write to marks.
    std::vector<std::future<bool>> running;
    for (std::size_t part = 0; part < parts; ++part) {
        const std::size_t first = std::min(records, part * wordsEach * 64);
        const std::size_t last = std::min(records, (part + 1) * wordsEach * 64);
        running.push_back(std::async(std::launch::async, [&, first, last] {
            return markMatches(file, columns, query, first, last, marks, progress);
        }));
    }
    bool done = true;
    // get() stands before done so that every part is waited for, even after one reports a cancel.
    for (auto& part : running)
        done = part.get() && done;
    if (!done)
        return std::nullopt;
    std::size_t count = 0;
    for (const std::uint64_t word : marks)
        count += std::size_t(std::popcount(word));
    RowOrder matches(records);
    matches.reserve(count);
    for (std::size_t w = 0; w < marks.size(); ++w) {
        // Clears the lowest set bit each time, so records come out ascending: bits 2 and 4 of word
        // 1 give 66 and 68.
        for (std::uint64_t word = marks[w]; word; word &= word - 1)
            matches.push(w * 64 + std::size_t(std::countr_zero(word)));
    }
    return matches;
}
