#pragma once

// Sorting the records by several columns: by the first key's cells, records
// whose cells there are equal by the second key's, and so on; records equal in
// every key keep their order in the file. Each key's column compares as a sort
// by it alone does (RowSort.h), empty cells last in either direction.

#include "core/rows/RowSort.h"

#include <optional>
#include <vector>

struct SortKey {
    int column = 0;
    SortDirection direction = SortDirection::Ascending;
    bool operator==(const SortKey&) const = default;
};

// The records in the order of keys (the first the most significant); none
// without a key or when progress was cancelled. numbers is how the type writes
// its numbers.
std::optional<RowOrder> sortRowsBy(const DataFile& file, int columns,
                                   const std::vector<SortKey>& keys,
                                   const NumberFormat& numbers = {},
                                   LoadProgress* progress = nullptr);
