#pragma once

#include "core/rows/NumberFormat.h"

#include <array>
#include <cstdint>
#include <QString>
#include <string_view>

// What kinds of value a cell's text is, and its value as each: the one place
// where the profile reads numbers, dates and times.
//
// Numbers are read as the sort reads them (NumberFormat.h). Dates are ISO 8601
// (2024-03-31, with a time after "T" or a space, seconds, a fraction and a zone
// "Z" or "+02:00" optional) or day, month and year (31/03/2024, 31.03.2024,
// 31-03-2024) or month, day and year (03/31/2024), each with an optional time
// after a space; a cell such as 01/02/2024 fits both orders. Times are
// 23:59 or 23:59:58.5. A date's value is its seconds since 1970-01-01 (in UTC
// where it names a zone); a time's, its seconds since midnight.

enum class CellKind { Integer, Decimal, IsoDate, DayMonthDate, MonthDayDate, Time, Text };
inline constexpr int kReadKinds = 6; // the kinds before Text, each read by cellKinds

// A cell's kinds as bits (1 << int(CellKind)) and its value as each of them.
struct CellReading {
    unsigned fits = 0;
    std::array<double, kReadKinds> value{};
    bool fitsKind(CellKind kind) const { return (fits >> int(kind)) & 1; }
    void fit(CellKind kind, double v) {
        fits |= 1u << int(kind);
        value[std::size_t(kind)] = v;
    }
};

CellReading readCell(std::string_view cell, const NumberFormat& numbers);

bool isDateKind(CellKind kind);
bool isNumberKind(CellKind kind);
// "integers", "decimals", "dates (ISO 8601)", "dates (day/month/year)",
// "dates (month/day/year)", "times", "text".
QString kindName(CellKind kind);
// A value of kind as text: a date or time as ISO 8601, a number as it is.
QString valueText(CellKind kind, double value);
