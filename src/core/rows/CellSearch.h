#pragma once

#include "core/file/DataFile.h"

#include <cstddef>
#include <optional>
#include <QString>
#include <vector>

class LoadProgress;

// Finding text in the cells of a loaded data file, as the grid shows them: the
// file's lines cut into their first `columns` cells. Runs on any thread; the
// file is only read.

struct CellPosition {
    std::size_t row = 0;
    int column = 0;
    friend bool operator==(const CellPosition&, const CellPosition&) = default;
};

struct CellQuery {
    QString text;
    bool matchCase = false;
    bool wholeCell = false; // the cell is the text, not merely holds it
    int column = -1;        // the one column searched; -1 for all of them
    // The columns in the order a row is gone through, as the grid shows them;
    // a column left out is never searched. Empty: every column, left to right.
    std::vector<int> shown{};
};

// The places of a row's cells in the order a search goes through them: the
// query's shown columns (those below columns), or every column.
class SearchedPlaces {
public:
    SearchedPlaces(const CellQuery& query, int columns);
    int count() const { return int(m_columns.size()); }
    int column(int place) const { return m_columns[std::size_t(place)]; }
    // Whether the cell at place is looked at: the query's one column, or any.
    bool searched(int place) const { return m_only < 0 || column(place) == m_only; }
    bool searchesAny() const;
    // The place of column; -1 when it is not gone through.
    int placeOf(int column) const;

private:
    std::vector<int> m_columns;
    int m_only;
};

enum class SearchDirection { Forward, Backward };

struct SearchOutcome {
    std::optional<CellPosition> found;
    bool wrapped = false; // the match lies beyond the file's end (or start) from where it began
    bool cancelled = false;
};

// Whether a cell's text is a match.
bool cellMatches(QStringView cell, const CellQuery& query);

// The next match after from (or before it, backwards), row by row and through
// the query's shown columns within a row, going on from the other end of the file once this one is
// reached; from itself is looked at last. Without from, the search begins at the
// first cell (or the last, backwards). progress counts the bytes looked at and
// can stop the search. An empty text matches nothing.
SearchOutcome findCell(const DataFile& file, int columns, const CellQuery& query,
                       std::optional<CellPosition> from, SearchDirection direction,
                       LoadProgress* progress = nullptr);
