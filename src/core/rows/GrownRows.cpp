/*
 * Brings the rows of a view up to date after its file has grown, without testing every record
 * again. Unfiltered, the new records are simply joined to the rows shown. Filtered, the test
 * starts at the last old record, and its old and new results decide whether its row stays, goes or
 * is added.
 */
#include "core/rows/GrownRows.h"

namespace {

// order without record.
RowOrder without(const RowOrder& order, std::size_t record, std::size_t recordCount) {
    RowOrder result(recordCount);
    result.reserve(order.size());
    for (std::size_t row = 0; row < order.size(); ++row) {
        if (order[row] != record)
            result.push(order[row]);
    }
    return result;
}

// The records of [first, last), every one.
RowOrder everyRecord(std::size_t first, std::size_t last) {
    RowOrder result(last);
    result.reserve(last - first);
    for (std::size_t record = first; record < last; ++record)
        result.push(record);
    return result;
}

} // namespace

std::optional<ShownRows> grownRows(const DataFile& file, int columns,
                                   const std::optional<RowFilterQuery>& query,
                                   const ShownRows& before, LoadProgress* progress) {
    const std::size_t records = file.lineCount();
    const bool filtered = query && before.matches;
    // With a filter, an unchanged record count is no reason to stop, as the last record may have
    // become longer.
    if (records < before.records || !before.shown || (records == before.records && !filtered))
        return before;
    ShownRows after{before.matches, before.shown, records, true};
    if (!filtered) {
        after.shown = std::make_shared<const RowOrder>(
            joined(*before.shown, everyRecord(before.records, records), records));
        return after;
    }
    const RowOrder& matches = *before.matches;
    // The last record before, read again.
    const std::size_t redo = before.records - (before.records > 0 ? 1 : 0);
    std::optional<RowOrder> added = filterRecords(file, columns, *query, redo, records, progress);
    if (!added)
        return std::nullopt;
    // matches is in file order, so the last old record can only be its last entry, and likewise
    // only the first of added.
    const bool wasIn =
        redo < before.records && !matches.empty() && matches[matches.size() - 1] == redo;
    const bool isIn = !added->empty() && (*added)[0] == redo;
    const RowOrder* kept = &matches;
    const RowOrder* shown = before.shown.get();
    std::optional<RowOrder> keptNow, shownNow;
    if (wasIn && isIn) {
        added = without(*added, redo, records); // shown already
    } else if (wasIn) {
        // No longer a match: its row goes.
        kept = &keptNow.emplace(without(matches, redo, records));
        shown = &shownNow.emplace(without(*before.shown, redo, records));
        after.extends = false;
    }
    after.matches = std::make_shared<const RowOrder>(joined(*kept, *added, records));
    // An unsorted view shares one order for both, and sharing it again keeps this pointer test
    // true at the next growth.
    after.shown = before.shown == before.matches
                      ? after.matches
                      : std::make_shared<const RowOrder>(joined(*shown, *added, records));
    return after;
}
