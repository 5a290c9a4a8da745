// A sort by several keys: each key's column sorted on its own once (RowSort),
// its rows' cells made ranks, equal cells sharing one; the ranks of two keys
// put together in one 64-bit key, the more significant on top, and the
// entries radix-sorted by it (EntrySort), from the last key to the first.
// When the first key's cells all differ the others cannot change its order and
// are not read.
#include "core/rows/MultiSort.h"

#include "core/rows/EntrySort.h"

namespace {

using namespace EntrySort;

// Each record's rank in the sort by key: 0 for the first run of equal cells,
// then one more for each run. Empty when cancelled; order is the sort itself.
std::vector<std::uint32_t> ranksOf(const DataFile& file, int columns, const SortKey& key,
                                   const NumberFormat& numbers, LoadProgress* progress,
                                   std::optional<RowOrder>& order, std::uint32_t& runs) {
    Ties ties;
    order = sortRows(file, columns, key.column, key.direction, numbers, progress, nullptr, &ties);
    if (!order)
        return {};
    std::vector<std::uint32_t> rank(file.lineCount());
    std::uint32_t run = 0;
    for (std::size_t row = 0; row < order->size(); ++row) {
        run += row > 0 && !ties[row] ? 1 : 0;
        rank[(*order)[row]] = run;
    }
    runs = order->empty() ? 0 : run + 1;
    return rank;
}

// The entries sorted by major's ranks and then minor's, equal in both in
// record order.
std::vector<SortEntry> sortedByBoth(const std::vector<std::uint32_t>& major,
                                    const std::vector<std::uint32_t>& minor, Work& work) {
    const std::size_t records = major.size();
    std::vector<SortEntry> entries(records);
    for (std::size_t r = 0; r < records; ++r)
        entries[r] = {std::uint64_t(major[r]) << 32 | minor[r], std::uint32_t(r)};
    work.begin(std::max<std::uint64_t>(1, records));
    sortEntries(entries, SortDirection::Ascending, work, records, kNoRefining);
    return entries;
}

// The ranks of sorted entries' keys, equal keys sharing one.
std::vector<std::uint32_t> ranksOf(const std::vector<SortEntry>& sorted) {
    std::vector<std::uint32_t> rank(sorted.size());
    std::uint32_t run = 0;
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        run += i > 0 && sorted[i].key != sorted[i - 1].key ? 1 : 0;
        rank[sorted[i].record] = run;
    }
    return rank;
}

} // namespace

std::optional<RowOrder> sortRowsBy(const DataFile& file, int columns,
                                   const std::vector<SortKey>& keys, const NumberFormat& numbers,
                                   LoadProgress* progress) {
    if (keys.empty())
        return std::nullopt;
    const std::size_t records = file.lineCount();
    std::optional<RowOrder> order;
    std::uint32_t runs = 0;
    const std::vector<std::uint32_t> first =
        ranksOf(file, columns, keys.front(), numbers, progress, order, runs);
    if (!order || keys.size() == 1 || runs == records)
        return order;
    order.reset(); // its room goes to the other keys
    Work work(progress);
    try {
        std::vector<std::uint32_t> minor =
            ranksOf(file, columns, keys.back(), numbers, progress, order, runs);
        for (std::size_t k = keys.size() - 2; order && k >= 1; --k) {
            order.reset();
            const std::vector<std::uint32_t> major =
                ranksOf(file, columns, keys[k], numbers, progress, order, runs);
            if (order)
                minor = ranksOf(sortedByBoth(major, minor, work));
        }
        if (!order)
            return std::nullopt;
        order.reset();
        const std::vector<SortEntry> sorted = sortedByBoth(first, minor, work);
        RowOrder result(records);
        result.reserve(records);
        for (const SortEntry& entry : sorted)
            result.push(entry.record);
        return result;
    } catch (const Cancelled&) {
        return std::nullopt;
    }
}
