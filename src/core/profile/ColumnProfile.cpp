// The profile's pass and what is made of it (about 570 lines, past the usual
// size): the tallies each thread keeps of each column and how they are put
// together into the figures shown belong together; the next part to take out
// is ProfileMaker, into a file of its own. The cell kinds and the value counts
// are files of their own.
#include "core/profile/ColumnProfile.h"

#include "core/rows/RowOrder.h"
#include "core/rows/RowSort.h"
#include "core/split/CellBytes.h"
#include "core/work/LoadProgress.h"
#include "core/work/Parallel.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <random>
#include <string>

namespace {

constexpr std::size_t kSampleSize = 8192;
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The least and greatest value of one kind, and the cells that hold them.
struct Extremes {
    std::uint64_t fits = 0;
    double sum = 0;
    double least = kInfinity, greatest = -kInfinity;
    std::string leastText, greatestText;

    void add(double value, std::string_view text, std::uint64_t count) {
        fits += count;
        sum += value * double(count);
        if (value < least) {
            least = value;
            leastText = text;
        }
        if (value > greatest) {
            greatest = value;
            greatestText = text;
        }
    }
    void add(const Extremes& other) {
        fits += other.fits;
        sum += other.sum;
        if (other.least < least) {
            least = other.least;
            leastText = other.leastText;
        }
        if (other.greatest > greatest) {
            greatest = other.greatest;
            greatestText = other.greatestText;
        }
    }
};

// The least and greatest texts by the sort's collation, equals by code points.
struct TextExtremes {
    QString least, greatest;
    bool any = false;

    void add(const QString& text, const QCollator& collator) {
        if (!any) {
            least = greatest = text;
            any = true;
            return;
        }
        // Of texts the collation holds equal, the one first by code points.
        const int belowLeast = collator.compare(text, least);
        if (belowLeast < 0 || (belowLeast == 0 && text < least))
            least = text;
        const int aboveGreatest = collator.compare(text, greatest);
        if (aboveGreatest > 0 || (aboveGreatest == 0 && text > greatest))
            greatest = text;
    }
};

// xorshift64*: numbers for the sample, cheap enough to draw one a cell.
class Random {
public:
    explicit Random(std::uint64_t seed) : m_state(seed * 0x9E3779B97F4A7C15ull + 1) {}
    std::uint64_t operator()() {
        m_state ^= m_state >> 12;
        m_state ^= m_state << 25;
        m_state ^= m_state >> 27;
        return m_state * 0x2545F4914F6CDD1Dull;
    }

private:
    std::uint64_t m_state;
};

// What one thread saw of one column's cells. Cells are counted by value; those
// the budget has no room for are read one by one as they come ("left over").
class ColumnTally {
public:
    ColumnTally(CountBudget& budget, const NumberFormat& numbers, std::uint64_t seed)
        : counts(budget), m_numbers(numbers), m_random(seed) {}

    void add(std::string_view cell) {
        ++cells;
        if (cell.empty()) {
            ++empty;
            return;
        }
        const std::uint64_t hash = hashText(cell);
        if (m_lookUp) {
            if (ValueCounts::Slot* slot = counts.find(cell, hash)) {
                ++slot->count;
                m_hits += estimate != nullptr;
                return;
            }
        }
        if (!estimate && counts.add(cell, hash))
            return;
        if (!estimate)
            startEstimate();
        estimate->add(hash);
        addLeftOver(cell);
        // Where the values counted come back seldom, looking them up costs more
        // than their counts tell: the cells are all read one by one from then on.
        if (m_lookUp && leftOver == kLookUpTrial && m_hits < kLookUpTrial)
            m_lookUp = false;
    }

    std::uint64_t cells = 0;
    std::uint64_t empty = 0;
    ValueCounts counts;
    std::unique_ptr<DistinctEstimate> estimate; // once the budget ran out
    std::uint64_t leftOver = 0;                 // the cells read one by one
    std::array<Extremes, kReadKinds> kinds;     // theirs
    TextExtremes texts;                         // of those of no other kind
    std::vector<std::string> sample;            // an even sample of them

private:
    void startEstimate() {
        estimate = std::make_unique<DistinctEstimate>();
        counts.each([&](const ValueCounts::Slot& slot) { estimate->add(slot.hash); });
    }
    void addLeftOver(std::string_view cell) {
        ++leftOver;
        const CellReading reading = readCell(cell, m_numbers);
        for (int k = 0; k < kReadKinds; ++k) {
            if (reading.fits >> k & 1)
                kinds[std::size_t(k)].add(reading.value[std::size_t(k)], cell, 1);
        }
        if (reading.fits == 0)
            texts.add(QString::fromUtf8(cell.data(), qsizetype(cell.size())), m_collator);
        if (sample.size() < kSampleSize) {
            sample.emplace_back(cell);
        } else if (const auto at = std::uint64_t((unsigned __int128)(m_random()) * leftOver >> 64);
                   at < kSampleSize) {
            sample[at] = cell;
        }
    }

    static constexpr std::uint64_t kLookUpTrial = 1 << 16;
    NumberFormat m_numbers;
    bool m_lookUp = true;     // the values counted are looked up
    std::uint64_t m_hits = 0; // cells found among them once the budget ran out
    QCollator m_collator = sortCollator();
    Random m_random;
};

// A cell's shown text as UTF-8: its bytes where they are that, decoded otherwise.
class CellText {
public:
    std::string_view of(const RowBlock& block, ByteSpan span) {
        if (const ByteSpan shown = asciiCell(block.text, span, block.rule);
            shown.begin <= shown.end)
            return {block.text + shown.begin, shown.end - shown.begin};
        m_decoded = block.fieldOf(span).toUtf8();
        return {m_decoded.constData(), std::size_t(m_decoded.size())};
    }

private:
    QByteArray m_decoded;
};

// One thread's pass over its part of the rows; false when cancelled.
bool tallyPart(const DataFile& file, const std::vector<int>& which, const ProfiledRows& rows,
               std::size_t firstRow, std::size_t lastRow, std::deque<ColumnTally>& tallies,
               LoadProgress* progress) {
    if (firstRow >= lastRow)
        return true;
    const int cut = *std::max_element(which.begin(), which.end()) + 1;
    std::vector<ByteSpan> spans(static_cast<std::size_t>(cut));
    CellText text;
    const auto recordOf = [&](std::size_t row) { return rows.rows ? (*rows.rows)[row] : row; };
    std::size_t row = firstRow;
    bool going = true;
    file.scan(recordOf(firstRow), recordOf(lastRow - 1) + 1, [&](const RowBlock& block) {
        const std::size_t rowBefore = row;
        for (std::size_t k = 0; k < block.size() && row < lastRow; ++k) {
            if (recordOf(row) != block.first + k)
                continue; // not among the rows
            ++row;
            const int count = block.cut(k, cut, spans.data());
            for (std::size_t i = 0; i < which.size(); ++i) {
                const int column = which[i];
                tallies[i].add(column < count ? text.of(block, spans[std::size_t(column)])
                                              : std::string_view());
            }
        }
        if (progress) {
            progress->advance(row - rowBefore);
            going = !progress->cancelled();
        }
        return going;
    });
    return going;
}

// A value and how many cells hold it, counted or standing for a sample's share.
struct Weighted {
    double value;
    double weight;
};

// The value at share q of the values in order: the nearest rank below.
double quantile(const std::vector<Weighted>& sorted, double total, double q) {
    const double rank = std::floor(q * (total - 1));
    double seen = 0;
    for (const Weighted& item : sorted) {
        seen += item.weight;
        if (seen > rank)
            return item.value;
    }
    return sorted.back().value;
}

// Every value a column's tallies counted, with its count: in one table, the
// first tally's with the others' merged in, and those it had no room for; or,
// once the budget ran out, in the tallies' tables as they are (a value may then
// be in several).
struct Counted {
    std::vector<const ValueCounts*> tables;
    std::vector<std::pair<std::string, std::uint64_t>> extra;

    template <class Visit> void each(Visit visit) const {
        for (const ValueCounts* table : tables)
            table->each([&](const ValueCounts::Slot& slot) { visit(slot.value(), slot.count); });
        for (const auto& [value, count] : extra)
            visit(std::string_view(value), count);
    }
    std::size_t size() const {
        std::size_t values = extra.size();
        for (const ValueCounts* table : tables)
            values += table->size();
        return values;
    }
    // How often value was counted in all the tables.
    std::uint64_t countOf(std::string_view value) const {
        const std::uint64_t hash = hashText(value);
        std::uint64_t count = 0;
        for (const ValueCounts* table : tables) {
            if (const ValueCounts::Slot* slot = table->find(value, hash))
                count += slot->count;
        }
        return count;
    }
};

class ProfileMaker {
public:
    ProfileMaker(std::vector<ColumnTally*> tallies, const NumberFormat& numbers)
        : m_tallies(std::move(tallies)), m_numbers(numbers) {}

    ColumnProfile make(int column) {
        ColumnProfile profile;
        profile.column = column;
        merge();
        for (const ColumnTally* tally : m_tallies) {
            profile.cells += tally->cells;
            profile.empty += tally->empty;
            for (int k = 0; k < kReadKinds; ++k)
                m_kinds[std::size_t(k)].add(tally->kinds[std::size_t(k)]);
        }
        chooseKind(profile);
        countDistinct(profile);
        findRange(profile);
        if (profile.kind != CellKind::Text)
            spread(profile);
        listValues(profile);
        return profile;
    }

private:
    void merge() {
        ColumnTally& first = *m_tallies.front();
        if (std::any_of(m_tallies.begin(), m_tallies.end(),
                        [](const ColumnTally* tally) { return tally->estimate != nullptr; })) {
            // Merging as many values as the budget holds would take long for
            // counts that are no longer complete.
            for (const ColumnTally* tally : m_tallies)
                m_counted.tables.push_back(&tally->counts);
            return;
        }
        m_counted.tables = {&first.counts};
        for (std::size_t t = 1; t < m_tallies.size(); ++t) {
            m_tallies[t]->counts.each([&](const ValueCounts::Slot& slot) {
                if (!first.counts.add(slot.value(), slot.hash, slot.count))
                    m_counted.extra.emplace_back(std::string(slot.value()), slot.count);
            });
        }
    }

    void chooseKind(ColumnProfile& profile) {
        m_counted.each([&](std::string_view value, std::uint64_t count) {
            const CellReading reading = readCell(value, m_numbers);
            for (int k = 0; k < kReadKinds; ++k) {
                if (reading.fits >> k & 1)
                    m_kinds[std::size_t(k)].add(reading.value[std::size_t(k)], value, count);
            }
        });
        // The kind most cells fit, the first listed among equals; text unless
        // at least half fit it.
        const std::uint64_t filled = profile.cells - profile.empty;
        int best = -1;
        for (int k = 0; k < kReadKinds; ++k) {
            if (best < 0 || m_kinds[std::size_t(k)].fits > m_kinds[std::size_t(best)].fits)
                best = k;
        }
        const std::uint64_t fits = m_kinds[std::size_t(best)].fits;
        if (fits == 0 || fits * 2 < filled) {
            profile.kind = CellKind::Text;
            return;
        }
        profile.kind = CellKind(best);
        profile.misfits = filled - fits;
    }

    void countDistinct(ColumnProfile& profile) {
        const bool estimated =
            !m_counted.extra.empty() ||
            std::any_of(m_tallies.begin(), m_tallies.end(),
                        [](const ColumnTally* tally) { return tally->estimate != nullptr; });
        profile.countsExact = !estimated;
        if (!estimated) {
            profile.distinct = m_counted.size();
            return;
        }
        DistinctEstimate all;
        for (const ColumnTally* tally : m_tallies) {
            if (tally->estimate)
                all.add(*tally->estimate);
        }
        m_counted.each([&](std::string_view value, std::uint64_t) { all.add(hashText(value)); });
        profile.distinct = std::uint64_t(std::llround(all.count()));
        profile.distinctEstimated = true;
    }

    void findRange(ColumnProfile& profile) {
        if (profile.kind != CellKind::Text) {
            const Extremes& kind = m_kinds[std::size_t(profile.kind)];
            profile.minimum = QString::fromStdString(kind.leastText);
            profile.maximum = QString::fromStdString(kind.greatestText);
            profile.minimumValue = kind.least;
            profile.maximumValue = kind.greatest;
            if (isNumberKind(profile.kind) && kind.fits > 0)
                profile.mean = kind.sum / double(kind.fits);
            return;
        }
        const QCollator collator = sortCollator();
        TextExtremes texts;
        m_counted.each([&](std::string_view value, std::uint64_t) {
            texts.add(QString::fromUtf8(value.data(), qsizetype(value.size())), collator);
        });
        for (const ColumnTally* tally : m_tallies) {
            if (tally->texts.any) {
                texts.add(tally->texts.least, collator);
                texts.add(tally->texts.greatest, collator);
            }
            for (const Extremes& kind : tally->kinds) {
                if (kind.fits > 0) {
                    texts.add(QString::fromStdString(kind.leastText), collator);
                    texts.add(QString::fromStdString(kind.greatestText), collator);
                }
            }
        }
        profile.minimum = texts.least;
        profile.maximum = texts.greatest;
    }

    // The quartiles and the histogram, from the values counted and the samples.
    void spread(ColumnProfile& profile) {
        const auto k = std::size_t(profile.kind);
        std::vector<Weighted> values;
        m_counted.each([&](std::string_view value, std::uint64_t count) {
            const CellReading reading = readCell(value, m_numbers);
            if (reading.fits >> k & 1)
                values.push_back({reading.value[k], double(count)});
        });
        for (const ColumnTally* tally : m_tallies) {
            if (tally->sample.empty())
                continue;
            profile.sampled = true;
            const double weight = double(tally->leftOver) / double(tally->sample.size());
            for (const std::string& cell : tally->sample) {
                const CellReading reading = readCell(cell, m_numbers);
                if (reading.fits >> k & 1)
                    values.push_back({reading.value[k], weight});
            }
        }
        if (values.empty())
            return;
        std::sort(values.begin(), values.end(),
                  [](const Weighted& a, const Weighted& b) { return a.value < b.value; });
        double total = 0;
        for (const Weighted& item : values)
            total += item.weight;
        profile.quartiles = std::array{quantile(values, total, 0.25), quantile(values, total, 0.5),
                                       quantile(values, total, 0.75)};
        profile.histogram = histogramBins(profile.minimumValue, profile.maximumValue, profile.kind);
        std::vector<double> counts(profile.histogram.size());
        const double from = profile.histogram.front().from;
        const double width = profile.histogram.front().to - from;
        for (const Weighted& item : values) {
            const auto bin = std::size_t(
                std::clamp((item.value - from) / width, 0.0, double(counts.size() - 1)));
            counts[bin] += item.weight;
        }
        for (std::size_t b = 0; b < counts.size(); ++b)
            profile.histogram[b].count = std::uint64_t(std::llround(counts[b]));
    }

    struct Entry {
        std::string_view value;
        std::uint64_t count;
    };

    // Values counted in several tables: the most frequent in any of them, each
    // once, with its count in all of them.
    template <class More> void addUp(std::vector<Entry>& entries, More more) const {
        const std::size_t candidates = std::min(entries.size(), 10 * ColumnProfile::kTopValues);
        std::partial_sort(entries.begin(), entries.begin() + std::ptrdiff_t(candidates),
                          entries.end(), more);
        entries.resize(candidates);
        std::sort(entries.begin(), entries.end(),
                  [](const Entry& a, const Entry& b) { return a.value < b.value; });
        entries.erase(
            std::unique(entries.begin(), entries.end(),
                        [](const Entry& a, const Entry& b) { return a.value == b.value; }),
            entries.end());
        for (Entry& entry : entries)
            entry.count = m_counted.countOf(entry.value);
    }

    void listValues(ColumnProfile& profile) {
        std::vector<Entry> entries;
        entries.reserve(m_counted.size());
        m_counted.each([&](std::string_view value, std::uint64_t count) {
            entries.push_back({value, count});
        });
        const auto more = [](const Entry& a, const Entry& b) {
            return a.count != b.count ? a.count > b.count : a.value < b.value;
        };
        if (m_counted.tables.size() > 1)
            addUp(entries, more);
        const std::size_t top = std::min(ColumnProfile::kTopValues, entries.size());
        const bool all = profile.countsExact && entries.size() <= ColumnProfile::kAllValuesAtMost;
        if (all)
            std::sort(entries.begin(), entries.end(), more);
        else
            std::partial_sort(entries.begin(), entries.begin() + std::ptrdiff_t(top), entries.end(),
                              more);
        const auto valueCount = [](const Entry& entry) {
            return ValueCount{QString::fromUtf8(entry.value.data(), qsizetype(entry.value.size())),
                              entry.count};
        };
        for (std::size_t i = 0; i < top; ++i)
            profile.top.push_back(valueCount(entries[i]));
        if (all) {
            for (const Entry& entry : entries)
                profile.all.push_back(valueCount(entry));
        }
    }

    std::vector<ColumnTally*> m_tallies;
    NumberFormat m_numbers;
    Counted m_counted;
    std::array<Extremes, kReadKinds> m_kinds;
};

// A round width of at least raw: 1, 2 or 5 times a power of ten; for times and
// dates a whole second, minute, hour, day, week, month, year or more.
double roundWidth(double raw, CellKind kind) {
    if (isDateKind(kind) && raw <= 365 * 86400.0) {
        static constexpr std::array<double, 21> kSeconds{
            1,    2,    5,    10,    15,    30,    60,      120,      300,      600,      900,
            1800, 3600, 7200, 10800, 21600, 43200, 86400.0, 172800.0, 604800.0, 2592000.0};
        for (const double width : kSeconds) {
            if (width >= raw)
                return width;
        }
        return 365 * 86400.0;
    }
    const double unit = isDateKind(kind) ? 365 * 86400.0 : 1;
    const double scaled = raw / unit;
    const double power = std::pow(10.0, std::floor(std::log10(scaled)));
    double width = 10 * power;
    for (const double step : {1.0, 2.0, 5.0}) {
        if (step * power >= scaled) {
            width = step * power;
            break;
        }
    }
    if (kind == CellKind::Integer || isDateKind(kind))
        width = std::max(width, 1.0);
    return width * unit;
}

} // namespace

std::vector<HistogramBin> histogramBins(double low, double high, CellKind kind, int count) {
    const bool whole = kind == CellKind::Integer || isDateKind(kind);
    if (!(high > low))
        return {HistogramBin{low, low + 1, 0}};
    // Whole values each want a bin of their own when there are few of them.
    const double raw = (high - low + (whole ? 1 : 0)) / count;
    const double width = roundWidth(raw, kind);
    const double from = std::floor(low / width) * width;
    const auto bins = std::size_t(std::floor((high - from) / width)) + 1;
    std::vector<HistogramBin> result(bins);
    for (std::size_t b = 0; b < bins; ++b)
        result[b] = HistogramBin{from + double(b) * width, from + double(b + 1) * width, 0};
    return result;
}

std::optional<std::vector<ColumnProfile>>
profileColumns(const DataFile& file, int columns, const std::vector<int>& which,
               const ProfiledRows& rows, const NumberFormat& numbers, LoadProgress* progress,
               std::size_t budgetBytes) {
    std::vector<int> asked;
    for (const int column : which) {
        if (column >= 0 && column < columns)
            asked.push_back(column);
    }
    const std::size_t total =
        rows.rows ? rows.rows->size() : std::min(rows.records, file.lineCount());
    if (progress)
        progress->begin(std::max<std::size_t>(1, total));
    if (asked.empty())
        return std::vector<ColumnProfile>();
    CountBudget budget(budgetBytes);
    const std::size_t parts = Parallel::threadsFor(total, 4096);
    std::vector<std::deque<ColumnTally>> tallies(parts);
    for (std::size_t p = 0; p < parts; ++p) {
        for (std::size_t i = 0; i < asked.size(); ++i)
            tallies[p].emplace_back(budget, numbers, p * 1000003 + i);
    }
    std::vector<char> done(parts);
    Parallel::inParts(parts, [&](std::size_t p) {
        done[p] = tallyPart(file, asked, rows, total * p / parts, total * (p + 1) / parts,
                            tallies[p], progress);
    });
    if (std::count(done.begin(), done.end(), 0) > 0)
        return std::nullopt;
    std::vector<ColumnProfile> profiles;
    for (std::size_t i = 0; i < asked.size(); ++i) {
        std::vector<ColumnTally*> ofColumn;
        for (std::size_t p = 0; p < parts; ++p)
            ofColumn.push_back(&tallies[p][i]);
        profiles.push_back(ProfileMaker(std::move(ofColumn), numbers).make(asked[i]));
    }
    return profiles;
}
