/*
 * Reads numbers written with a chosen decimal mark and thousands separator, and turns those two
 * settings into words and back. A plain format goes straight to readPlainNumber; for others
 * asPlain first checks the grouping and rewrites the text, and readPlainNumber then judges the
 * result.
 */
#include "core/rows/NumberFormat.h"

#include <array>
#include <string>

namespace {

struct Word {
    const char16_t* text;
    ThousandsSeparator thousands;
};
// Read in both directions, by separatorWord and thousandsSeparatorOf, so a word written by one is
// understood by the other.
constexpr std::array<Word, 5> kThousandsWords{{{u"none", ThousandsSeparator::None},
                                               {u"point", ThousandsSeparator::Point},
                                               {u"comma", ThousandsSeparator::Comma},
                                               {u"space", ThousandsSeparator::Space},
                                               {u"apostrophe", ThousandsSeparator::Apostrophe}}};

// How many bytes of the thousands separator begin text at i; 0 when none does.
std::size_t separatorAt(std::string_view text, std::size_t i, ThousandsSeparator separator) {
    const std::string_view rest = text.substr(i);
    switch (separator) {
    case ThousandsSeparator::None:
        return 0;
    case ThousandsSeparator::Point:
        return rest.starts_with('.') ? 1 : 0;
    case ThousandsSeparator::Comma:
        return rest.starts_with(',') ? 1 : 0;
    case ThousandsSeparator::Apostrophe:
        return rest.starts_with('\'') ? 1 : 0;
    // Each separator is matched on its own, so one number may mix the three kinds of space.
    case ThousandsSeparator::Space:
        if (rest.starts_with(' '))
            return 1;
        if (rest.starts_with("\xC2\xA0"))
            return 2;                                    // U+00A0 NO-BREAK SPACE
        return rest.starts_with("\xE2\x80\xAF") ? 3 : 0; // U+202F NARROW NO-BREAK SPACE
    }
    return 0;
}

// text in the plain format, the separators taken out and the decimal mark made a
// point; false when the separators do not stand where a number has them.
bool asPlain(std::string_view text, const NumberFormat& format, std::string& plain) {
    const char mark = format.decimalMark();
    // A separator the same as the decimal mark is no separator.
    const ThousandsSeparator thousands =
        separatorAt(std::string_view(&mark, 1), 0, format.thousands) ? ThousandsSeparator::None
                                                                     : format.thousands;
    plain.clear();
    std::size_t i = 0;
    if (text.starts_with('+') || text.starts_with('-'))
        plain.push_back(text[i++]);
    std::size_t run = 0; // digits since the start, the last separator or the mark
    bool grouped = false, decimals = false;
    while (i < text.size()) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            plain.push_back(c);
            ++run;
            ++i;
        } else if (const std::size_t n = decimals ? 0 : separatorAt(text, i, thousands)) {
            // The first group has one to three digits and later ones exactly three: with points,
            // "1234.567" fails on a run of 4 and "1.23.456" on a run of 2.
            if (run == 0 || run > 3 || (grouped && run != 3))
                return false;
            grouped = true;
            run = 0;
            i += n;
        } else if (c == mark && !decimals) {
            // The mark closes the last group, so that group is checked here, before run starts
            // again for the decimals.
            if (grouped && run != 3)
                return false;
            plain.push_back('.');
            decimals = true;
            run = 0;
            ++i;
        } else {
            return false;
        }
    }
    // Without a mark the last group is still unchecked: "1.234" passes with a run of 3, "1.23"
    // does not. Digits without separators pass at any length, and so does an empty text or a lone
    // sign, which is left to readPlainNumber.
    return decimals || !grouped || run == 3;
}

} // namespace

QString separatorWord(DecimalSeparator separator) {
    return separator == DecimalSeparator::Comma ? QStringLiteral("comma") : QStringLiteral("point");
}

QString separatorWord(ThousandsSeparator separator) {
    for (const Word& word : kThousandsWords) {
        if (word.thousands == separator)
            return QString::fromUtf16(word.text);
    }
    return QStringLiteral("none");
}

DecimalSeparator decimalSeparatorOf(QStringView word) {
    return word.compare(u"comma", Qt::CaseInsensitive) == 0 ? DecimalSeparator::Comma
                                                            : DecimalSeparator::Point;
}

// Letter case is ignored, and an unknown word means no separator.
ThousandsSeparator thousandsSeparatorOf(QStringView word) {
    for (const Word& known : kThousandsWords) {
        if (word.compare(QStringView(known.text), Qt::CaseInsensitive) == 0)
            return known.thousands;
    }
    return ThousandsSeparator::None;
}

bool readNumber(std::string_view text, const NumberFormat& format, double* value) {
    if (format.isPlain())
        return readPlainNumber(text, value);
    // Kept between calls so that its memory is used again, one for each thread so that parallel
    // readers do not share it; asPlain clears it first.
    thread_local std::string plain;
    return asPlain(text, format, plain) && readPlainNumber(plain, value);
}

bool isNumber(QStringView cell, double* value, const NumberFormat& format) {
    const QByteArray bytes = cell.toUtf8();
    return readNumber(std::string_view(bytes.constData(), std::size_t(bytes.size())), format,
                      value);
}
