#pragma once

#include <charconv>
#include <QString>
#include <QStringView>
#include <string_view>

// How a file type writes its numbers, and the one place where a cell is read as
// a number: sort asks here, the type guess asks here what a decimal mark is.
//
// A number is digits with an optional sign ("+" or "-") and an optional decimal
// mark: 12, -3.5, +.25. The decimal mark is the point or the comma. Where the
// type names a thousands separator, the whole part may be grouped by it in
// threes ("1.234.567,5"); a separator anywhere else (after the decimal mark, a
// group of other than three digits) makes the cell no number. No exponents,
// no other digits than the ASCII ones.

enum class DecimalSeparator { Point, Comma };
enum class ThousandsSeparator { None, Point, Comma, Space, Apostrophe };

struct NumberFormat {
    DecimalSeparator decimal = DecimalSeparator::Point;
    ThousandsSeparator thousands = ThousandsSeparator::None;

    bool operator==(const NumberFormat&) const = default;
    // The format of numbers such as 1234.5, which every type had before types
    // said how they write their numbers; sort reads it the fastest.
    bool isPlain() const { return *this == NumberFormat{}; }
    char decimalMark() const { return decimal == DecimalSeparator::Comma ? ',' : '.'; }
};

// The words a description stores ("point", "comma", "none", "space",
// "apostrophe") and what they name; a word not known gives the default.
QString separatorWord(DecimalSeparator separator);
QString separatorWord(ThousandsSeparator separator);
DecimalSeparator decimalSeparatorOf(QStringView word);
ThousandsSeparator thousandsSeparatorOf(QStringView word);

// Whether text (UTF-8) is a number in the plain format; value gets its value.
// Inline: sort reads every cell of a column through it.
inline bool readPlainNumber(std::string_view text, double* value) {
    std::size_t i = text.starts_with('+') || text.starts_with('-') ? 1 : 0;
    std::size_t digits = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        if (text[i] >= '0' && text[i] <= '9')
            ++digits;
        else if (text[i] == '.' && !point)
            point = true;
        else
            return false;
    }
    if (digits == 0)
        return false;
    if (value) {
        // from_chars takes a minus sign but no plus sign.
        const std::size_t from = text.starts_with('+') ? 1 : 0;
        double v = 0;
        std::from_chars(text.data() + from, text.data() + text.size(), v);
        *value = v;
    }
    return true;
}

// Whether text (UTF-8) is a number in format; value gets its value. The space
// separator is also the no-break spaces U+00A0 and U+202F.
bool readNumber(std::string_view text, const NumberFormat& format, double* value = nullptr);

// Whether a cell as shown is a number in format; value gets its value.
bool isNumber(QStringView cell, double* value = nullptr, const NumberFormat& format = {});
