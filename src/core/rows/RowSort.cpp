// The sort of a column: number keys, text keys by prefixes of ASCII weights,
// and the other texts by collation keys (CollationKeys): each record's when
// nearly all differ, otherwise each distinct text's, ranked; where ICU's keys
// are not the collator's, the distinct texts are ranked by the collator itself.
// The entries so keyed are sorted by EntrySort.
#include "core/rows/RowSort.h"

#include "core/rows/AsciiWeights.h"
#include "core/rows/CollationKeys.h"
#include "core/rows/EntrySort.h"
#include "core/split/CellBytes.h"
#include "core/work/LoadProgress.h"
#include "core/work/Parallel.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>
#include <QStringDecoder>
#include <string_view>
#include <unordered_set>

namespace {

using namespace EntrySort;

constexpr std::uint64_t kCollatedKey = 1; // the prefix's low byte: compared by the collator
constexpr int kPrefixCharacters = 7;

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

std::size_t partsFor(std::size_t records) {
    return Parallel::threadsFor(records, 4096);
}

// Runs work(part, first, last) on parts of [0, records), each on a thread of its
// own; false when any part returns false.
template <class Work> bool inParts(std::size_t records, Work work) {
    const std::size_t parts = partsFor(records);
    std::vector<char> done(parts);
    Parallel::inParts(parts, [&](std::size_t part) {
        done[part] = work(part, records * part / parts, records * (part + 1) / parts);
    });
    return std::all_of(done.begin(), done.end(), [](char partDone) { return partDone != 0; });
}

// Visits the cells of column of the records [first, last) in order; false when
// visit or the work was stopped.
template <class Visit>
bool visitCells(const DataFile& file, int column, std::size_t first, std::size_t last, Work& work,
                Visit visit) {
    CellReader reader(column);
    bool going = true;
    file.scan(first, last, [&](const RowBlock& block) {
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

// Takes the entries of empty cells out of entries, keeping the others' order;
// returns the empty cells' records, in order.
template <class Entry, class IsEmpty>
RowOrder takeEmpties(std::vector<Entry>& entries, IsEmpty isEmpty) {
    RowOrder empties(entries.size());
    std::size_t kept = 0;
    for (const Entry& entry : entries) {
        if (isEmpty(entry))
            empties.push(entry.record);
        else
            entries[kept++] = entry;
    }
    entries.resize(kept);
    return empties;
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

constexpr std::uint64_t kEmptyKey = UINT64_MAX;

// Sets ties, when asked for, to the rows of entries and then of empties cells
// equal to the row's before: same(a, b) for entries a and b one after the
// other, and every empty cell but the first.
template <class Same>
void markTies(const std::vector<SortEntry>& entries, std::size_t empties, Ties* ties, Same same) {
    if (!ties)
        return;
    ties->assign(entries.size() + empties, true);
    for (std::size_t i = 0; i < entries.size(); ++i)
        (*ties)[i] = i > 0 && same(entries[i - 1], entries[i]);
    if (empties > 0)
        (*ties)[entries.size()] = false;
}

// A number's bits, made to sort as its value does when compared as unsigned.
std::uint64_t orderedBits(double value) {
    if (value == 0)
        value = 0; // -0 is 0
    const auto bits = std::bit_cast<std::uint64_t>(value);
    return bits >> 63 ? ~bits : bits | (std::uint64_t(1) << 63);
}

enum class Outcome { Sorted, NotNumbers, Cancelled };

// Reads a cell as a number in the plain format: the same code as before types
// had formats, inlined into the loop over the cells.
struct PlainNumbers {
    bool operator()(std::string_view cell, double* value) const {
        return readPlainNumber(cell, value);
    }
};

// Reads a cell as a number in a type's own format.
struct FormattedNumbers {
    NumberFormat format;
    bool operator()(std::string_view cell, double* value) const {
        return readNumber(cell, format, value);
    }
};

template <class ReadNumber>
Outcome sortByNumbers(const DataFile& file, int column, SortDirection direction, Work& work,
                      RowOrder& out, Ties* ties, ReadNumber readNumber) {
    const std::size_t records = file.lineCount();
    std::vector<SortEntry> entries(records);
    // Both parts read it at every cell: alone on its cache line, so that what
    // the other part writes beside it does not take the line away each time.
    struct alignas(64) Flag {
        std::atomic<bool> set{true};
    } numbers;
    SortEntry* const keys = entries.data();
    const bool visited = inParts(records, [&](std::size_t, std::size_t first, std::size_t last) {
        return visitCells(
            file, column, first, last, work,
            [keys, &numbers, readNumber](std::size_t record, std::string_view cell, bool) {
                double value = 0;
                if (!cell.empty() && !readNumber(cell, &value))
                    numbers.set.store(false, std::memory_order_relaxed);
                keys[record] = {cell.empty() ? kEmptyKey : orderedBits(value),
                                std::uint32_t(record)};
                return numbers.set.load(std::memory_order_relaxed);
            });
    });
    if (!numbers.set)
        return Outcome::NotNumbers;
    if (!visited)
        return Outcome::Cancelled;
    const RowOrder empties =
        takeEmpties(entries, [](const SortEntry& e) { return e.key == kEmptyKey; });
    sortEntries(entries, direction, work, records, kNoRefining);
    markTies(entries, empties.size(), ties,
             [](const SortEntry& a, const SortEntry& b) { return a.key == b.key; });
    out = orderOf(entries, empties, records);
    return Outcome::Sorted;
}

// The cells of a column as UTF-8, one after another, for a part of the records
// [first, ...); Offset is wide enough for all of them.
template <class Offset> struct KeyPart {
    std::size_t first = 0;
    std::vector<char> bytes;
    std::vector<Offset> ends; // where each record's cell ends; it begins where the one before ends

    std::string_view of(std::size_t record) const {
        const std::size_t k = record - first;
        const std::size_t begin = k == 0 ? 0 : std::size_t(ends[k - 1]);
        return {bytes.data() + begin, std::size_t(ends[k]) - begin};
    }
};

template <class Offset> struct TextKeys {
    std::vector<KeyPart<Offset>> parts;
    std::string_view of(std::size_t record) const {
        std::size_t p = parts.size() - 1;
        while (parts[p].first > record)
            --p;
        return parts[p].of(record);
    }
};

// The weights of key's characters from..from+6, highest byte first, over a low
// byte of 0; a key that ends before comes first.
std::uint64_t prefixAt(std::string_view key, std::size_t from, const Weights& weights) {
    std::uint64_t prefix = 0;
    for (std::size_t i = from; i < key.size() && i < from + kPrefixCharacters; ++i)
        prefix |= std::uint64_t(weights[static_cast<unsigned char>(key[i])])
                  << (8 * (kPrefixCharacters - (i - from)));
    return prefix;
}

std::uint64_t prefixOf(std::string_view key, bool ascii, const std::optional<Weights>& weights) {
    if (key.empty())
        return kEmptyKey;
    if (!ascii || !weights)
        return kCollatedKey;
    for (const char c : key) {
        if ((*weights)[static_cast<unsigned char>(c)] == 0)
            return kCollatedKey;
    }
    return prefixAt(key, 0, *weights);
}

// Sorts on runs of entries sorted by their prefixes whose prefixes are the
// same: each run by the next seven characters of its keys, until the keys end.
// A key's characters are read once for each seven, not for each comparison.
template <class Keys, class Sort>
void sortRunsOfSamePrefix(SortEntry* begin, SortEntry* end, const Keys& keys,
                          const Weights& weights, const Sort& sort) {
    struct Run {
        SortEntry *begin, *end;
        std::size_t from; // where the characters the prefixes hold begin
    };
    std::vector<Run> runs{{begin, end, 0}};
    while (!runs.empty()) {
        const Run run = runs.back();
        runs.pop_back();
        for (auto b = run.begin; b != run.end;) {
            auto e = std::find_if(b, run.end, [b](const SortEntry& x) { return x.key != b->key; });
            const std::size_t next = run.from + kPrefixCharacters;
            const bool longer = e - b > 1 && std::any_of(b, e, [&](const SortEntry& x) {
                                    return keys.of(x.record).size() > next;
                                });
            if (longer) {
                for (auto x = b; x != e; ++x)
                    x->key = prefixAt(keys.of(x->record), next, weights);
                sort(b, e);
                runs.push_back({b, e, next});
            }
            b = e;
        }
    }
}

// UTF-8 keys made text for the collator, in a buffer of its own each.
class Decoded {
public:
    QStringView operator()(std::string_view key, int which) {
        std::vector<QChar>& buffer = m_buffers[which];
        buffer.resize(std::max<std::size_t>(1, key.size()));
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QChar* end = decoder.appendToBuffer(
            buffer.data(), QByteArrayView(key.data(), qsizetype(key.size())));
        return QStringView(buffer.data(), end - buffer.data());
    }

private:
    std::array<std::vector<QChar>, 2> m_buffers;
};

// The ranks of the distinct keys in the collator's order, keys the collator
// holds equal sharing one, through the collator itself: each pair of different
// texts compared, two halves at once and then merged.
template <class Keys>
std::vector<std::uint32_t> collatorRanks(const std::vector<std::uint32_t>& distinct,
                                         const Keys& keys, Work& work, std::uint64_t share) {
    const auto sortPart = [&](auto begin, auto end, std::uint64_t partShare) {
        const QCollator collator = sortCollator(); // one for each thread
        Decoded decoded;
        StepCount count(work, StepCount::byComparisons(std::size_t(end - begin)), partShare);
        const auto less = [&](std::uint32_t a, std::uint32_t b) {
            count.tick(1);
            return collator.compare(decoded(keys.of(distinct[a]), 0),
                                    decoded(keys.of(distinct[b]), 1)) < 0;
        };
        std::sort(begin, end, less);
        return std::pair(collator, std::move(decoded));
    };
    std::vector<std::uint32_t> byText(distinct.size());
    std::iota(byText.begin(), byText.end(), 0);
    const auto middle = byText.begin() + std::ptrdiff_t(byText.size() / 2);
    std::optional<decltype(sortPart(middle, middle, 0))> sorted;
    Parallel::inParts(2, [&](std::size_t part) {
        if (part == 0)
            sorted.emplace(sortPart(byText.begin(), middle, share / 2));
        else
            sortPart(middle, byText.end(), share / 2);
    });
    const QCollator& collator = sorted->first;
    Decoded& decoded = sorted->second;
    const auto compare = [&](std::uint32_t a, std::uint32_t b) {
        return collator.compare(decoded(keys.of(distinct[a]), 0), decoded(keys.of(distinct[b]), 1));
    };
    std::inplace_merge(byText.begin(), middle, byText.end(),
                       [&](std::uint32_t a, std::uint32_t b) { return compare(a, b) < 0; });
    std::vector<std::uint32_t> rank(distinct.size());
    for (std::size_t i = 0; i < byText.size(); ++i)
        rank[byText[i]] =
            std::uint32_t(i == 0                                   ? 0
                          : compare(byText[i - 1], byText[i]) == 0 ? rank[byText[i - 1]]
                                                                   : i);
    return rank;
}

// Sets each entry's prefix to the rank of its key among the distinct keys in
// the collator's order, keys the collator holds equal sharing one. Each distinct
// key is ranked, not each record's: a column of few values takes little work.
template <class Keys>
void rankByCollator(std::vector<SortEntry>& entries, const Keys& keys, Work& work,
                    std::uint64_t share) {
    // The distinct keys by their bytes: a record for each, and each entry's
    // number for its key in its prefix meanwhile.
    std::vector<std::uint32_t> distinct;
    {
        const std::size_t tableSize = std::bit_ceil(entries.size() + entries.size() / 3 + 1);
        std::vector<std::uint32_t> table(tableSize, UINT32_MAX);
        for (SortEntry& entry : entries) {
            const std::string_view key = keys.of(entry.record);
            std::size_t at = std::hash<std::string_view>{}(key) & (tableSize - 1);
            while (table[at] != UINT32_MAX && keys.of(distinct[table[at]]) != key)
                at = (at + 1) & (tableSize - 1);
            if (table[at] == UINT32_MAX) {
                table[at] = std::uint32_t(distinct.size());
                distinct.push_back(entry.record);
            }
            entry.key = table[at];
        }
    }
    std::vector<std::uint32_t> rank;
    const auto text = [&](std::size_t i) { return keys.of(distinct[i]); };
    if (!rankByCollationKeys(QLocale(), distinct.size(), text, work, share, rank))
        rank = collatorRanks(distinct, keys, work, share);
    for (SortEntry& entry : entries)
        entry.key = rank[entry.key];
}

// Whether nine in ten of a sample of the entries' texts differ: then each
// record's text is given its collation key at once, rather than each distinct
// text's after the texts were told apart.
template <class Keys>
bool mostlyDifferent(const std::vector<SortEntry>& entries, const Keys& keys) {
    const std::size_t sample = std::min<std::size_t>(entries.size(), 1024);
    std::unordered_set<std::string_view> seen;
    for (std::size_t i = 0; i < sample; ++i)
        seen.insert(keys.of(entries[i * entries.size() / sample].record));
    return seen.size() * 10 >= sample * 9;
}

template <class Offset>
Outcome sortByText(const DataFile& file, int column, SortDirection direction, Work& work,
                   RowOrder& out, Ties* ties) {
    const std::size_t records = file.lineCount();
    const QCollator collator = sortCollator();
    const auto weights = asciiWeights(collator);
    TextKeys<Offset> keys;
    keys.parts.resize(partsFor(records));
    std::vector<SortEntry> entries(records);
    const bool visited = inParts(records, [&](std::size_t p, std::size_t first, std::size_t last) {
        KeyPart<Offset>& part = keys.parts[p];
        part.first = first;
        part.ends.reserve(last - first);
        // Room for all of the text is only set aside: what is not written takes no memory.
        part.bytes.reserve(file.textSize());
        return visitCells(
            file, column, first, last, work,
            [&](std::size_t record, std::string_view cell, bool ascii) {
                part.bytes.insert(part.bytes.end(), cell.begin(), cell.end());
                part.ends.push_back(Offset(part.bytes.size()));
                entries[record] = {prefixOf(cell, ascii, weights), std::uint32_t(record)};
                return true;
            });
    });
    if (!visited)
        return Outcome::Cancelled;
    const RowOrder empties =
        takeEmpties(entries, [](const SortEntry& e) { return e.key == kEmptyKey; });
    const bool split = std::none_of(entries.begin(), entries.end(),
                                    [](const SortEntry& e) { return e.key & kCollatedKey; });
    if (split) {
        // Every key is in the weights' reach: prefixes first, then the runs of equal ones.
        sortEntries(entries, direction, work, records, [&](auto begin, auto end, const auto& sort) {
            sortRunsOfSamePrefix(begin, end, keys, *weights, sort);
        });
        markTies(entries, empties.size(), ties, [&](const SortEntry& a, const SortEntry& b) {
            return sameWeights(keys.of(a.record), keys.of(b.record), *weights);
        });
    } else if (mostlyDifferent(entries, keys) &&
               sortByCollationKeys(
                   QLocale(), entries, records,
                   [&keys](std::size_t record) { return keys.of(record); }, direction, work,
                   records)) {
        // Each entry's key says whether its text is equal to the one before.
        markTies(entries, empties.size(), ties,
                 [](const SortEntry&, const SortEntry& b) { return b.key != 0; });
    } else {
        // Ranks of the distinct keys, then the ranks sorted as numbers.
        rankByCollator(entries, keys, work, records / 2);
        sortEntries(entries, direction, work, records / 2, kNoRefining);
        markTies(entries, empties.size(), ties,
                 [](const SortEntry& a, const SortEntry& b) { return a.key == b.key; });
    }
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

std::optional<RowOrder> sortRows(const DataFile& file, int columns, int column,
                                 SortDirection direction, const NumberFormat& numbers,
                                 LoadProgress* progress, SortKind* kind, Ties* ties) {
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
        if (ties) {
            ties->assign(records, true);
            if (records > 0)
                (*ties)[0] = false;
        }
        return order;
    }
    work.begin(2 * std::uint64_t(std::max<std::size_t>(1, records)));
    RowOrder order;
    try {
        Outcome outcome = numbers.isPlain() ? sortByNumbers(file, column, direction, work, order,
                                                            ties, PlainNumbers{})
                                            : sortByNumbers(file, column, direction, work, order,
                                                            ties, FormattedNumbers{numbers});
        if (kind)
            *kind = outcome == Outcome::NotNumbers ? SortKind::Text : SortKind::Numbers;
        if (outcome == Outcome::NotNumbers) {
            work.begin(2 * std::uint64_t(records));
            // Cells are kept as UTF-8, at most three bytes for each byte of the file.
            outcome = file.textSize() < UINT32_MAX / 3
                          ? sortByText<std::uint32_t>(file, column, direction, work, order, ties)
                          : sortByText<std::uint64_t>(file, column, direction, work, order, ties);
        }
        if (outcome == Outcome::Cancelled)
            return std::nullopt;
    } catch (const Cancelled&) {
        return std::nullopt;
    }
    return order;
}
