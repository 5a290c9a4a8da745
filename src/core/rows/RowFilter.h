#pragma once

#include "core/file/DataFile.h"
#include "core/rows/RowOrder.h"

#include <optional>
#include <QString>

class LoadProgress;

// Picking out the records of a data file that have a cell holding a text, the
// cells cut as the grid shows them (the file's records cut into their first
// `columns` cells).

struct RowFilterQuery {
    QString text;
    bool matchCase = false;
    bool regularExpression = false; // the text is a pattern a part of the cell matches
    int column = -1;                // the one column looked at; -1 for all of them
    bool wholeCell = false;         // the whole cell is the text (or matches the pattern)
};

// Why the query's pattern is not valid; empty when it is.
QString filterError(const RowFilterQuery& query);

// The records with a matching cell, in file order. progress counts records and
// can stop the work: nothing is returned then. Parts of the file are looked at
// on threads of their own.
std::optional<RowOrder> filterRows(const DataFile& file, int columns, const RowFilterQuery& query,
                                   LoadProgress* progress = nullptr);
// filterRows for the records of [first, last) alone: those a file that grew has
// added to what was filtered before.
std::optional<RowOrder> filterRecords(const DataFile& file, int columns,
                                      const RowFilterQuery& query, std::size_t first,
                                      std::size_t last, LoadProgress* progress = nullptr);
