#pragma once

// The sort of entries (a 64-bit key and a record) that every column's sort ends
// in: an American flag radix sort over the key's bytes and then the record's,
// two halves at once, with the work counted against progress and cancel. What
// the keys hold is RowSort's and CollationKeys' concern.

#include "core/rows/RowSort.h"
#include "core/work/LoadProgress.h"
#include "core/work/Parallel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace EntrySort {

// Thrown by a comparison to leave a sort that was cancelled.
struct Cancelled {};

// Sort entries: a key and the record it belongs to, 12 bytes each. A number's
// key is its value's bits made to sort as unsigned numbers do; a text's holds
// the weights of its first seven characters, highest byte first, when its low
// byte is 0 (see RowSort.cpp); a collation key's
// first eight bytes (see CollationKeys).
#pragma pack(push, 4)
struct SortEntry {
    std::uint64_t key;
    std::uint32_t record;
};
#pragma pack(pop)
static_assert(sizeof(SortEntry) == 12);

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

// Counts the steps of a sort (an entry looked at or moved) against the number
// it is expected to take, and stops it when cancelled.
class StepCount {
public:
    StepCount(Work& work, double expected, std::uint64_t share)
        : m_work(work), m_share(share), m_expected(std::max(1.0, expected)) {}
    // What sorting entries takes by buckets: about what a column of distinct values does.
    static double byBuckets(std::size_t entries) { return 8 * double(entries); }
    // What sorting entries takes by comparisons.
    static double byComparisons(std::size_t entries) {
        return 1.2 * double(entries) * std::log2(double(entries) + 2);
    }
    void tick(std::uint64_t steps) {
        m_count += steps;
        if (m_count - m_looked < kBetweenLooks)
            return;
        const auto due = std::uint64_t(double(m_share) * double(m_count) / m_expected);
        const std::uint64_t step = std::min(due, m_share) - std::min(m_reported, due);
        m_reported += step;
        m_looked = m_count;
        if (!m_work.advance(step))
            throw Cancelled{};
    }

private:
    static constexpr std::uint64_t kBetweenLooks = 1 << 16;
    Work& m_work;
    std::uint64_t m_share;
    double m_expected;
    std::uint64_t m_count = 0;
    std::uint64_t m_looked = 0;
    std::uint64_t m_reported = 0;
};

// Sorts [begin, end) by key, higher keys first when descending, equal keys in
// file order.
void sortByKey(SortEntry* begin, SortEntry* end, bool descending, StepCount& count);

// Sorts entries by key (see sortByKey), and then has refine(begin, end, sort)
// sort on within the parts sorted, with sort(begin, end) sorting a range of
// them by key. The entries are first cut in two at a middle key and the halves
// sorted at once.
template <class Refine>
void sortEntries(std::vector<SortEntry>& entries, SortDirection direction, Work& work,
                 std::uint64_t share, Refine refine) {
    const bool descending = direction == SortDirection::Descending;
    const auto sortPart = [&](SortEntry* begin, SortEntry* end, std::uint64_t partShare) {
        StepCount count(work, StepCount::byBuckets(std::size_t(end - begin)), partShare);
        const auto sort = [&](SortEntry* b, SortEntry* e) { sortByKey(b, e, descending, count); };
        sort(begin, end);
        refine(begin, end, sort);
    };
    SortEntry* const begin = entries.data();
    SortEntry* const end = begin + entries.size();
    if (Parallel::threadsFor(entries.size(), 65536) < 2) {
        sortPart(begin, end, share);
        return;
    }
    std::vector<std::uint64_t> sample;
    for (std::size_t i = 0; i < 1001; ++i)
        sample.push_back(std::uint64_t(entries[i * (entries.size() - 1) / 1000].key));
    std::nth_element(sample.begin(), sample.begin() + 500, sample.end());
    const std::uint64_t middle = sample[500];
    SortEntry* const cut = std::partition(begin, end, [&](const SortEntry& e) {
        return descending ? e.key > middle : e.key < middle;
    });
    Parallel::inParts(2, [&](std::size_t part) {
        part == 0 ? sortPart(begin, cut, share / 2) : sortPart(cut, end, share / 2);
    });
}

inline constexpr auto kNoRefining = [](auto, auto, const auto&) {};

} // namespace EntrySort
