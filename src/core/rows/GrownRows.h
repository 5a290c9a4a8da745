#pragma once

#include "core/file/DataFile.h"
#include "core/rows/RowFilter.h"
#include "core/rows/RowOrder.h"

#include <cstddef>
#include <memory>
#include <optional>

// The rows a sorted or filtered view shows once its file has grown. The
// records written since are tested by the filter in force, and those it keeps
// follow the rows shown, in file order: under a sort they stand after the sorted
// rows until the rows are sorted again. The record that was last before is
// tested again, as growth reads it again (it may have been written in part).

struct ShownRows {
    std::shared_ptr<const RowOrder>
        matches;                           // what the filter keeps, in file order; none unfiltered
    std::shared_ptr<const RowOrder> shown; // the rows shown
    std::size_t records = 0;               // of the file's records they were chosen from
    // The rows shown before are the first of shown, in the same places: the
    // grid only adds rows.
    bool extends = true;
};

// before, for file's records now; query is the filter in force. Parts of the
// new records are tested on threads of their own; nothing when progress was
// cancelled.
std::optional<ShownRows> grownRows(const DataFile& file, int columns,
                                   const std::optional<RowFilterQuery>& query,
                                   const ShownRows& before, LoadProgress* progress = nullptr);
