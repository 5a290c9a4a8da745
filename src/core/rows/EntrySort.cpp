#include "core/rows/EntrySort.h"

#include <array>

namespace EntrySort {

namespace {

// Entries of a range this short are sorted by comparison.
constexpr std::ptrdiff_t kShortRange = 48;

bool before(const SortEntry& a, const SortEntry& b) {
    return a.key != b.key ? a.key < b.key : a.record < b.record;
}

// Byte digit of an entry's key and then of its record, the most significant first.
unsigned digitOf(const SortEntry& e, int digit) {
    return digit < 8 ? unsigned(e.key >> (56 - 8 * digit)) & 0xFF
                     : unsigned(e.record >> (24 - 8 * (digit - 8))) & 0xFF;
}

// Sorts [begin, end) by key and then record, byte digit and the ones after it,
// in place: the entries are dealt out to buckets by the digit (an American flag
// sort) and each bucket sorted by the next. A digit all entries share is passed
// over.
void radixSort(SortEntry* begin, SortEntry* end, int digit, StepCount& count) {
    for (; end - begin > kShortRange && digit < 12; ++digit) {
        const auto n = std::size_t(end - begin);
        std::array<std::size_t, 256> counts{};
        for (const SortEntry* e = begin; e != end; ++e)
            ++counts[digitOf(*e, digit)];
        count.tick(n);
        if (counts[digitOf(*begin, digit)] == n)
            continue;
        std::array<std::size_t, 256> heads{}, ends{};
        for (std::size_t b = 0, at = 0; b < 256; ++b) {
            heads[b] = at;
            at += counts[b];
            ends[b] = at;
        }
        for (unsigned b = 0; b < 256; ++b) {
            while (heads[b] < ends[b]) {
                SortEntry e = begin[heads[b]];
                for (unsigned d = digitOf(e, digit); d != b; d = digitOf(e, digit))
                    std::swap(e, begin[heads[d]++]);
                begin[heads[b]++] = e;
            }
        }
        count.tick(n);
        for (std::size_t b = 0, at = 0; b < 256; at += counts[b++])
            radixSort(begin + at, begin + at + counts[b], digit + 1, count);
        return;
    }
    std::sort(begin, end, before);
    count.tick(std::uint64_t(end - begin) * 4);
}

} // namespace

// Sorts [begin, end) by key, higher keys first when descending, equal keys in
// file order.
void sortByKey(SortEntry* begin, SortEntry* end, bool descending, StepCount& count) {
    const auto flip = [&] {
        for (SortEntry* e = begin; e != end && descending; ++e)
            e->key = ~e->key;
    };
    flip();
    radixSort(begin, end, 0, count);
    flip();
}

} // namespace EntrySort
