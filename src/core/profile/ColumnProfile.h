#pragma once

#include "core/file/DataFile.h"
#include "core/profile/CellKinds.h"
#include "core/profile/ValueCounts.h"
#include "core/rows/NumberFormat.h"

#include <array>
#include <cstdint>
#include <optional>
#include <QString>
#include <vector>

class LoadProgress;
class RowOrder;

// A column at a glance: what kind of values it holds, how many differ, their
// range and the most frequent of them, read in one pass over the rows shown.
// Every column asked for is profiled in the same pass, parts of the rows on
// threads of their own.
//
// The values are counted exactly while the counts fit a budget (CountBudget:
// 40 MiB and 16 bytes a distinct value); past it the number of distinct values
// is estimated (DistinctEstimate), the counts go on for the values counted
// already (while they come back often enough to be worth looking up), and the
// quartiles and histogram come from a sample of the other
// cells. The kind, the empty cells, the misfits, the minimum, maximum and mean
// stay exact; only the text extremes of such a column are then taken among the
// cells of no other kind and the extremes of each other kind.

struct ValueCount {
    QString value;
    std::uint64_t count = 0;
};

struct HistogramBin {
    double from = 0; // the bin holds [from, to)
    double to = 0;
    std::uint64_t count = 0;
};

struct ColumnProfile {
    static constexpr std::size_t kTopValues = 20;
    static constexpr std::size_t kAllValuesAtMost = 10000;

    int column = 0;
    std::uint64_t cells = 0; // the rows profiled
    std::uint64_t empty = 0;
    CellKind kind = CellKind::Text;
    std::uint64_t misfits = 0; // non-empty cells not of the kind
    std::uint64_t distinct = 0;
    bool distinctEstimated = false; // then within DistinctEstimate::kStandardError or so
    // Over the cells of the kind: numbers by value, dates by time, text by the
    // sort's collation. Empty when there is none.
    QString minimum, maximum;
    double minimumValue = 0, maximumValue = 0;      // numbers, dates and times
    std::optional<double> mean;                     // numbers
    std::optional<std::array<double, 3>> quartiles; // numbers, dates and times
    bool sampled = false;                           // quartiles and histogram come from a sample
    std::vector<ValueCount> top;                    // the most frequent values, most first
    std::vector<ValueCount> all;                    // every value, when there are few enough
    bool countsExact = true;                        // false: some values were no longer counted
    std::vector<HistogramBin> histogram;            // numbers, dates and times
};

// Which rows are profiled: rows, in file order, or every record below records
// without them.
struct ProfiledRows {
    const RowOrder* rows = nullptr;
    std::size_t records = 0;
};

// The profiles of each of which (columns numbered from 0, the file's records
// cut into their first columns cells) over rows; numbers are read in the
// type's format. progress counts rows and can stop the work: nothing is
// returned then.
std::optional<std::vector<ColumnProfile>>
profileColumns(const DataFile& file, int columns, const std::vector<int>& which,
               const ProfiledRows& rows, const NumberFormat& numbers = {},
               LoadProgress* progress = nullptr, std::size_t budgetBytes = CountBudget::kBaseBytes);

// Bins of even, round width over [low, high], about count of them, for values
// of kind; integers and dates in whole units.
std::vector<HistogramBin> histogramBins(double low, double high, CellKind kind, int count = 20);
