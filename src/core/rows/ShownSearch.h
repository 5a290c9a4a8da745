#pragma once

#include "core/rows/CellSearch.h"
#include "core/rows/RowOrder.h"

// Finding text in the cells of the records that order names, in its order: as
// findCell does over the whole file, with order's rows for the file's records.
// Every row's cells are cut and looked at.
SearchOutcome findShownCell(const DataFile& file, int columns, const CellQuery& query,
                            const RowOrder& order, std::optional<CellPosition> from,
                            SearchDirection direction, LoadProgress* progress = nullptr);
