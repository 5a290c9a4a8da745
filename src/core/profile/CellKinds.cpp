/*
 * Reads a cell's text as numbers, dates and times, and turns such values back into text. readCell
 * tries a number first, then an ISO date, a date of three parts and a time, and stops at the first
 * form that matches; so a cell fits two kinds only as a whole number or as a date valid in both
 * orders. The small readers share an index into the text, which a failed read may leave moved, so
 * each form starts again at 0 and must use up the whole cell.
 */
#include "core/profile/CellKinds.h"

#include <cmath>
#include <QDateTime>
#include <QLocale>

namespace {

// A run of 1 to most digits at text[i]; its value in out, i past it.
bool digitsAt(std::string_view text, std::size_t& i, int fewest, int most, int& out) {
    int n = 0;
    out = 0;
    // Stops after most digits, leaving a longer run to fail at the next mark: 20245-01-01 has a 5
    // where the first '-' must stand.
    while (i < text.size() && n < most && text[i] >= '0' && text[i] <= '9') {
        out = out * 10 + (text[i] - '0');
        ++i;
        ++n;
    }
    return n >= fewest;
}

// Moves i only on a match, so it also serves to test for an optional mark.
bool charAt(std::string_view text, std::size_t& i, char c) {
    if (i >= text.size() || text[i] != c)
        return false;
    ++i;
    return true;
}

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar.
std::int64_t daysFromCivil(int year, int month, int day) {
    // January and February count as months of the year before, which puts the leap day last in the
    // year. 1970-01-01 becomes year 1969, era 4, yoe 369, doy 306 and doe 135080; 584388 + 135080
    // - 719468 is 0.
    year -= month <= 2;
    // Division truncates towards zero, so a negative year is shifted first: January of year 0
    // becomes -1 and belongs to era -1, with yoe 399.
    const int era = (year >= 0 ? year : year - 399) / 400;
    const int yoe = year - era * 400;
    const int doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return std::int64_t(era) * 146097 + doe - 719468;
}

bool validDate(int year, int month, int day) {
    static constexpr std::array<int, 12> kDays{31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12 || day < 1 || day > kDays[std::size_t(month - 1)])
        return false;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // The table lets February have 29 days; only a leap year may use the last.
    return month != 2 || day <= 28 || leap;
}

// hh:mm[:ss[.fraction]] at text[i]; seconds since midnight in out.
bool timeAt(std::string_view text, std::size_t& i, double& out) {
    int hours = 0, minutes = 0, seconds = 0;
    if (!digitsAt(text, i, 1, 2, hours) || !charAt(text, i, ':') ||
        !digitsAt(text, i, 2, 2, minutes) || hours > 23 || minutes > 59)
        return false;
    double fraction = 0;
    if (charAt(text, i, ':')) {
        // A second of 60 is let through for leap seconds, so 23:59:60 gives 86400.
        if (!digitsAt(text, i, 2, 2, seconds) || seconds > 60)
            return false;
        if (charAt(text, i, '.') || charAt(text, i, ',')) {
            double scale = 0.1;
            const std::size_t from = i;
            for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, scale /= 10)
                fraction += (text[i] - '0') * scale;
            // A mark with no digit after it, as in 12:30:05., is no time.
            if (i == from)
                return false;
        }
    }
    out = hours * 3600.0 + minutes * 60.0 + seconds + fraction;
    return true;
}

// An ISO 8601 date, with an optional time and zone, as seconds since 1970.
bool isoDate(std::string_view text, double& out) {
    std::size_t i = 0;
    int year = 0, month = 0, day = 0;
    if (!digitsAt(text, i, 4, 4, year) || !charAt(text, i, '-') ||
        !digitsAt(text, i, 2, 2, month) || !charAt(text, i, '-') || !digitsAt(text, i, 2, 2, day) ||
        !validDate(year, month, day))
        return false;
    double seconds = 0;
    if (i < text.size()) {
        if (text[i] != 'T' && text[i] != ' ')
            return false;
        ++i;
        if (!timeAt(text, i, seconds))
            return false;
        if (charAt(text, i, 'Z')) {
        } else if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            const int sign = text[i++] == '-' ? -1 : 1;
            int hours = 0, minutes = 0;
            if (!digitsAt(text, i, 2, 2, hours))
                return false;
            // The colon is optional, so the result is ignored: +0200 and +02:00 read alike.
            charAt(text, i, ':');
            if (!digitsAt(text, i, 2, 2, minutes) || hours > 23 || minutes > 59)
                return false;
            // Local time east of UTC is ahead of it, so the offset is taken away: 12:00+02:00
            // gives 43200 - 7200 = 36000. The result may fall on the day before.
            seconds -= sign * (hours * 3600.0 + minutes * 60.0);
        }
    }
    if (i != text.size())
        return false;
    out = double(daysFromCivil(year, month, day)) * 86400 + seconds;
    return true;
}

// Two numbers and a four-digit year parted by one of "/.-", and an optional
// time after a space: first, second and the year.
bool threePartDate(std::string_view text, int& first, int& second, int& year, double& time) {
    std::size_t i = 0;
    if (!digitsAt(text, i, 1, 2, first) || i >= text.size())
        return false;
    const char separator = text[i];
    if (separator != '/' && separator != '.' && separator != '-')
        return false;
    ++i;
    // The second separator must equal the first, so 31/03.2024 fails. Ranges are left to readCell,
    // which tries both orders.
    if (!digitsAt(text, i, 1, 2, second) || !charAt(text, i, separator) ||
        !digitsAt(text, i, 4, 4, year))
        return false;
    time = 0;
    if (i < text.size() && !(charAt(text, i, ' ') && timeAt(text, i, time)))
        return false;
    return i == text.size();
}

// Digits with an optional sign, few enough to be exact as a double: read here,
// faster than a number of any format is read; every format takes them.
bool wholeNumber(std::string_view text, double& out) {
    const std::size_t from = text.starts_with('-') || text.starts_with('+') ? 1 : 0;
    // Fifteen digits stay below 2^53, so the double is exact. A sign alone fails here too.
    if (text.size() <= from || text.size() - from > 15)
        return false;
    std::int64_t value = 0;
    for (std::size_t i = from; i < text.size(); ++i) {
        // Characters below '0' wrap round to large values, so one comparison rejects them as well.
        const unsigned digit = unsigned(text[i]) - '0';
        if (digit > 9)
            return false;
        value = value * 10 + digit;
    }
    out = double(text.front() == '-' ? -value : value);
    return true;
}

} // namespace

CellReading readCell(std::string_view cell, const NumberFormat& numbers) {
    CellReading reading;
    if (cell.empty())
        return reading;
    const char first = cell.front();
    const bool numberStart = (first >= '0' && first <= '9') || first == '+' || first == '-' ||
                             first == numbers.decimalMark();
    // Dates and times start with a digit, so a cell starting with a letter or a space fits no kind
    // and counts as text.
    if (!numberStart)
        return reading;
    double number = 0;
    if (wholeNumber(cell, number) || readNumber(cell, numbers, &number)) {
        reading.fit(CellKind::Decimal, number);
        // 12 fits both kinds, 12.5 only Decimal. The profile takes the first kind among equals, so
        // a column of whole numbers becomes Integer.
        if (cell.find(numbers.decimalMark()) == std::string_view::npos)
            reading.fit(CellKind::Integer, number);
        return reading;
    }
    double value = 0;
    if (isoDate(cell, value)) {
        reading.fit(CellKind::IsoDate, value);
        return reading;
    }
    int a = 0, b = 0, year = 0;
    if (threePartDate(cell, a, b, year, value)) {
        // 31/03/2024 passes only this test, 01/02/2024 also the next, with another value;
        // 99/99/2024 passes neither.
        if (validDate(year, b, a))
            reading.fit(CellKind::DayMonthDate, double(daysFromCivil(year, b, a)) * 86400 + value);
        if (validDate(year, a, b))
            reading.fit(CellKind::MonthDayDate, double(daysFromCivil(year, a, b)) * 86400 + value);
        return reading;
    }
    std::size_t i = 0;
    if (timeAt(cell, i, value) && i == cell.size())
        reading.fit(CellKind::Time, value);
    return reading;
}

// Time belongs here because its values are seconds too, which lets the histogram choose widths in
// whole seconds, minutes or hours.
bool isDateKind(CellKind kind) {
    return kind == CellKind::IsoDate || kind == CellKind::DayMonthDate ||
           kind == CellKind::MonthDayDate || kind == CellKind::Time;
}

bool isNumberKind(CellKind kind) {
    return kind == CellKind::Integer || kind == CellKind::Decimal;
}

QString kindName(CellKind kind) {
    switch (kind) {
    case CellKind::Integer:
        return QStringLiteral("integers");
    case CellKind::Decimal:
        return QStringLiteral("decimals");
    case CellKind::IsoDate:
        return QStringLiteral("dates (ISO 8601)");
    case CellKind::DayMonthDate:
        return QStringLiteral("dates (day/month/year)");
    case CellKind::MonthDayDate:
        return QStringLiteral("dates (month/day/year)");
    case CellKind::Time:
        return QStringLiteral("times");
    case CellKind::Text:
        break;
    }
    return QStringLiteral("text");
}

QString valueText(CellKind kind, double value) {
    // Must come before the date branch, which would show a time as a moment of 1970-01-01. Hours
    // do not wrap, so a bin's end at 86400 reads 24:00:00.
    if (kind == CellKind::Time) {
        const auto seconds = qint64(std::floor(value));
        return QStringLiteral("%1:%2:%3")
            .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
            .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
            .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    }
    if (isDateKind(kind)) {
        const QDateTime time = QDateTime::fromSecsSinceEpoch(qint64(std::floor(value)), Qt::UTC);
        // Whole days show the date alone: 1711843200 gives 2024-03-31, and 43200 more gives
        // 2024-03-31T12:00:00Z.
        return std::fmod(value, 86400) == 0 ? time.date().toString(Qt::ISODate)
                                            : time.toString(Qt::ISODate);
    }
    // Fifteen significant digits hide binary rounding: 0.1 + 0.2 shows as 0.3.
    return QLocale::c().toString(value, 'g', 15);
}
