#pragma once

#include "core/file/DataFile.h"
#include "core/rows/NumberFormat.h"
#include "core/rows/RowOrder.h"

#include <optional>
#include <QCollator>
#include <vector>

class LoadProgress;

// Sorting the records of a data file by one column's cells as the grid shows
// them (the file's records cut into their first `columns` cells).
//
// A column whose non-empty cells are all numbers in the type's format (see
// NumberFormat.h: in the plain format digits with an optional sign and an
// optional decimal point, 12, -3.5, +.25) sorts by their values; any other by
// text, in the order of sortCollator(). Empty cells come last in either
// direction, and records whose cells are equal keep their order in the file.

enum class SortDirection { Ascending, Descending };
enum class SortKind { Numbers, Text };

// The desktop language's collation, letter case ignored.
QCollator sortCollator();

// For each row of a sort, whether its cell is equal to the row's before (the
// first of every run of equal cells is false).
using Ties = std::vector<bool>;

// The records in the order of column's cells. progress counts the work and can
// stop it: nothing is returned then. kind tells how the column was compared,
// ties which rows' cells are equal to the row's before. numbers is how the type
// writes its numbers.
std::optional<RowOrder> sortRows(const DataFile& file, int columns, int column,
                                 SortDirection direction, const NumberFormat& numbers = {},
                                 LoadProgress* progress = nullptr, SortKind* kind = nullptr,
                                 Ties* ties = nullptr);
