#include "core/RowSort.h"

#include "core/CellBytes.h"
#include "core/LoadProgress.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

namespace {

// Thrown by a comparison to leave a sort that was cancelled.
struct Cancelled {};

// Sort entries: a key and the record it belongs to, 12 bytes each.
#pragma pack(push, 4)
struct NumberEntry {
    double value;
    std::uint32_t record;
};
// Text keys live elsewhere; prefix holds the weights of a key's first seven
// characters, highest byte first, when its low byte is 0 (see TextKeys).
struct TextEntry {
    std::uint64_t prefix;
    std::uint32_t record;
};
#pragma pack(pop)
static_assert(sizeof(NumberEntry) == 12 && sizeof(TextEntry) == 12);

constexpr std::uint64_t kCollatedKey = 1; // the prefix's low byte: compared by the collator
constexpr int kPrefixCharacters = 7;

bool parseNumber(std::string_view text, double* value) {
    std::size_t i = text.starts_with('+') || text.starts_with('-') ? 1 : 0;
    std::size_t digits = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        if (text[i] >= '0' && text[i] <= '9')
            ++digits;
        else if (text[i] == '.' && !point)
            point = true;
        else
            return false;
    }
    if (digits == 0)
        return false;
    if (value) {
        // from_chars takes a minus sign but no plus sign.
        const std::size_t from = text.starts_with('+') ? 1 : 0;
        double v = 0;
        std::from_chars(text.data() + from, text.data() + text.size(), v);
        *value = v;
    }
    return true;
}

// Work counted against progress, and its cancel request.
class Work {
public:
    explicit Work(LoadProgress* progress) : m_progress(progress) {}
    // False once the work is cancelled.
    bool advance(std::uint64_t work) {
        if (!m_progress)
            return true;
        m_progress->advance(work);
        return !m_progress->cancelled();
    }
    void begin(std::uint64_t total) {
        if (m_progress)
            m_progress->begin(total);
    }

private:
    LoadProgress* m_progress;
};

// Counts the comparisons of a sort against the number it is expected to take,
// and stops it when cancelled.
class ComparisonCount {
public:
    ComparisonCount(Work& work, std::size_t entries, std::uint64_t share)
        : m_work(work), m_share(share) {
        m_expected = std::max(1.0, 1.2 * double(entries) * std::log2(double(entries) + 2));
    }
    void tick() {
        if (++m_count % kBetweenLooks != 0)
            return;
        const auto step = std::uint64_t(double(m_share) * kBetweenLooks / m_expected);
        const std::uint64_t allowed = m_reported < m_share ? m_share - m_reported : 0;
        m_reported += std::min(step, allowed);
        if (!m_work.advance(std::min(step, allowed)))
            throw Cancelled{};
    }

private:
    static constexpr std::uint64_t kBetweenLooks = 1 << 16;
    Work& m_work;
    std::uint64_t m_share;
    double m_expected;
    std::uint64_t m_count = 0;
    std::uint64_t m_reported = 0;
};

// The shown text of one column's cells, as UTF-8.
class CellReader {
public:
    explicit CellReader(int column) : m_column(column), m_spans(std::size_t(column) + 1) {}

    // The cell of the block's record k; valid until the next call or the block's
    // end. ascii tells whether all of it is ASCII.
    std::string_view cell(const RowBlock& block, std::size_t k, bool& ascii) {
        const int count = block.cut(k, m_column + 1, m_spans.data());
        ascii = true;
        if (count <= m_column)
            return {};
        const ByteSpan span = m_spans[std::size_t(m_column)];
        if (const ByteSpan shown = asciiCell(block.text, span, block.rule);
            shown.begin <= shown.end)
            return {block.text + shown.begin, shown.end - shown.begin};
        m_decoded = block.fieldOf(span).toUtf8();
        ascii = allAscii(m_decoded.constData(), std::size_t(m_decoded.size()));
        return {m_decoded.constData(), std::size_t(m_decoded.size())};
    }

private:
    int m_column;
    std::vector<ByteSpan> m_spans;
    QByteArray m_decoded;
};

// Visits every record's cell of column in file order; false when cancelled.
template <class Visit> bool visitCells(const DataFile& file, int column, Work& work, Visit visit) {
    CellReader reader(column);
    bool going = true;
    file.scan(0, file.lineCount(), [&](const RowBlock& block) {
        for (std::size_t k = 0; k < block.size() && going; ++k) {
            bool ascii = true;
            const std::string_view cell = reader.cell(block, k, ascii);
            going = visit(block.first + k, cell, ascii);
        }
        going = going && work.advance(block.size());
        return going;
    });
    return going;
}

RowOrder orderOf(const auto& entries, const RowOrder& empties, std::size_t records) {
    RowOrder order(records);
    order.reserve(entries.size() + empties.size());
    for (const auto& entry : entries)
        order.push(entry.record);
    for (std::size_t i = 0; i < empties.size(); ++i)
        order.push(empties[i]);
    return order;
}

template <class Entry, class KeyCompare>
void sortEntries(std::vector<Entry>& entries, SortDirection direction, ComparisonCount& count,
                 KeyCompare keyCompare) {
    const bool descending = direction == SortDirection::Descending;
    std::sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
        count.tick();
        const int c = keyCompare(a, b);
        if (c != 0)
            return descending ? c > 0 : c < 0;
        return a.record < b.record; // equal keys keep the file's order
    });
}

enum class Outcome { Sorted, NotNumbers, Cancelled };

Outcome sortByNumbers(const DataFile& file, int column, SortDirection direction, Work& work,
                      RowOrder& out) {
    const std::size_t records = file.lineCount();
    std::vector<NumberEntry> entries;
    entries.reserve(records);
    RowOrder empties(records);
    bool numbers = true;
    const bool visited =
        visitCells(file, column, work, [&](std::size_t record, std::string_view cell, bool) {
            double value = 0;
            if (cell.empty())
                empties.push(record);
            else if (parseNumber(cell, &value))
                entries.push_back({value, std::uint32_t(record)});
            else
                numbers = false;
            return numbers;
        });
    if (!visited)
        return numbers ? Outcome::Cancelled : Outcome::NotNumbers;
    ComparisonCount count(work, entries.size(), records);
    sortEntries(entries, direction, count, [](const NumberEntry& a, const NumberEntry& b) {
        return a.value < b.value ? -1 : a.value > b.value ? 1 : 0;
    });
    out = orderOf(entries, empties, records);
    return Outcome::Sorted;
}

// The collator's order of the ASCII characters as a weight for each (0 for one
// it passes over), when comparing ASCII texts weight by weight gives the
// collator's own order: checked on every text of one or two characters, which
// finds the letters a language sorts as one.
std::optional<std::array<std::uint8_t, 128>> asciiWeights(const QCollator& collator) {
    std::vector<QChar> chars;
    for (char16_t c = 1; c < 128; ++c) {
        if (collator.compare(QString(QChar(c)), QString()) != 0)
            chars.push_back(QChar(c));
    }
    std::stable_sort(chars.begin(), chars.end(), [&collator](QChar a, QChar b) {
        return collator.compare(QString(a), QString(b)) < 0;
    });
    std::array<std::uint8_t, 128> weights{};
    int rank = 0;
    for (std::size_t i = 0; i < chars.size(); ++i) {
        if (i == 0 || collator.compare(QString(chars[i - 1]), QString(chars[i])) != 0)
            ++rank;
        weights[chars[i].unicode()] = std::uint8_t(rank);
    }
    std::vector<QString> texts;
    for (QChar a : chars) {
        texts.push_back(QString(a));
        for (QChar b : chars)
            texts.push_back(QString(a) + b);
    }
    const auto byWeights = [&weights](const QString& a, const QString& b) {
        for (qsizetype i = 0; i < a.size() && i < b.size(); ++i) {
            const int d = weights[a[i].unicode()] - weights[b[i].unicode()];
            if (d != 0)
                return d;
        }
        return int(a.size() - b.size());
    };
    std::sort(texts.begin(), texts.end(),
              [&](const QString& a, const QString& b) { return byWeights(a, b) < 0; });
    for (std::size_t i = 0; i + 1 < texts.size(); ++i) {
        const int expected = byWeights(texts[i], texts[i + 1]);
        const int found = collator.compare(texts[i], texts[i + 1]);
        if ((expected < 0) != (found < 0) || (expected == 0) != (found == 0))
            return std::nullopt;
    }
    return weights;
}

// Every record's cell of a column as UTF-8, one after another; Offset is wide
// enough for all of them.
template <class Offset> struct TextKeys {
    std::vector<char> bytes;
    std::vector<Offset> ends; // where each record's cell ends; it begins where the one before ends

    std::string_view of(std::size_t record) const {
        const std::size_t begin = record == 0 ? 0 : std::size_t(ends[record - 1]);
        return {bytes.data() + begin, std::size_t(ends[record]) - begin};
    }
};

std::uint64_t prefixOf(std::string_view key, bool ascii,
                       const std::optional<std::array<std::uint8_t, 128>>& weights) {
    if (!ascii || !weights)
        return kCollatedKey;
    std::uint64_t prefix = 0;
    for (std::size_t i = 0; i < key.size(); ++i) {
        const std::uint8_t w = (*weights)[static_cast<unsigned char>(key[i])];
        if (w == 0)
            return kCollatedKey;
        if (i < kPrefixCharacters)
            prefix |= std::uint64_t(w) << (8 * (kPrefixCharacters - i));
    }
    return prefix;
}

template <class Offset>
Outcome sortByText(const DataFile& file, int column, SortDirection direction, Work& work,
                   RowOrder& out) {
    const std::size_t records = file.lineCount();
    const QCollator collator = sortCollator();
    const auto weights = asciiWeights(collator);
    TextKeys<Offset> keys;
    // Room for the whole text is only reserved; what is not written takes no memory.
    keys.bytes.reserve(file.textSize());
    keys.ends.reserve(records);
    std::vector<TextEntry> entries;
    entries.reserve(records);
    RowOrder empties(records);
    const bool visited =
        visitCells(file, column, work, [&](std::size_t record, std::string_view cell, bool ascii) {
            keys.bytes.insert(keys.bytes.end(), cell.begin(), cell.end());
            keys.ends.push_back(Offset(keys.bytes.size()));
            if (cell.empty())
                empties.push(record);
            else
                entries.push_back({prefixOf(cell, ascii, weights), std::uint32_t(record)});
            return true;
        });
    if (!visited)
        return Outcome::Cancelled;
    const auto text = [&keys](std::uint32_t record) {
        const std::string_view key = keys.of(record);
        return QString::fromUtf8(key.data(), qsizetype(key.size()));
    };
    const auto restByWeights = [&](std::uint32_t a, std::uint32_t b) {
        const std::string_view x = keys.of(a), y = keys.of(b);
        for (std::size_t i = kPrefixCharacters; i < x.size() && i < y.size(); ++i) {
            const int d = (*weights)[static_cast<unsigned char>(x[i])] -
                          (*weights)[static_cast<unsigned char>(y[i])];
            if (d != 0)
                return d;
        }
        return x.size() < y.size() ? -1 : x.size() > y.size() ? 1 : 0;
    };
    ComparisonCount count(work, entries.size(), records);
    sortEntries(entries, direction, count, [&](const TextEntry& a, const TextEntry& b) {
        if ((a.prefix | b.prefix) & kCollatedKey)
            return collator.compare(text(a.record), text(b.record));
        if (a.prefix != b.prefix)
            return a.prefix < b.prefix ? -1 : 1;
        return restByWeights(a.record, b.record);
    });
    keys = {}; // the keys go before the order takes its room
    out = orderOf(entries, empties, records);
    return Outcome::Sorted;
}

} // namespace

QCollator sortCollator() {
    QCollator collator{QLocale()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

bool isNumber(QStringView cell, double* value) {
    const QByteArray bytes = cell.toLatin1();
    return allAscii(bytes.constData(), std::size_t(bytes.size())) && cell.size() == bytes.size() &&
           parseNumber(std::string_view(bytes.constData(), std::size_t(bytes.size())), value);
}

std::optional<RowOrder> sortRows(const DataFile& file, int columns, int column,
                                 SortDirection direction, LoadProgress* progress, SortKind* kind) {
    const std::size_t records = file.lineCount();
    if (records > UINT32_MAX)
        return std::nullopt; // sort entries name records in 32 bits
    Work work(progress);
    if (column < 0 || column >= columns) {
        // A column beyond the cells shown holds only empty ones.
        RowOrder order(records);
        order.reserve(records);
        for (std::size_t record = 0; record < records; ++record)
            order.push(record);
        return order;
    }
    work.begin(2 * std::uint64_t(std::max<std::size_t>(1, records)));
    RowOrder order;
    try {
        Outcome outcome = sortByNumbers(file, column, direction, work, order);
        if (kind)
            *kind = outcome == Outcome::NotNumbers ? SortKind::Text : SortKind::Numbers;
        if (outcome == Outcome::NotNumbers) {
            work.begin(2 * std::uint64_t(records));
            // Cells are kept as UTF-8, at most three bytes for each byte of the file.
            outcome = file.textSize() < UINT32_MAX / 3
                          ? sortByText<std::uint32_t>(file, column, direction, work, order)
                          : sortByText<std::uint64_t>(file, column, direction, work, order);
        }
        if (outcome == Outcome::Cancelled)
            return std::nullopt;
    } catch (const Cancelled&) {
        return std::nullopt;
    }
    return order;
}
