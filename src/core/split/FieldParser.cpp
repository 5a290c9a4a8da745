/*
 * Cuts one line of decoded text at a delimiter, taking no notice of quotes. fieldOf does the
 * cutting, and the other two functions hand it as a callback to the templates in the header.
 */
#include "core/split/FieldParser.h"

namespace {

// One character of text starting at pos: a surrogate pair counts as one.
qsizetype characterSize(QStringView text, qsizetype pos) {
    if (pos + 1 < text.size() && text[pos].isHighSurrogate() && text[pos + 1].isLowSurrogate())
        return 2;
    return 1;
}

qsizetype find(QStringView text, QStringView delimiter) {
    if (delimiter.isEmpty())
        return -1;
    return text.indexOf(delimiter);
}

} // namespace

std::optional<QString> fieldOf(QStringView line, int n, QStringView delimiter) {
    qsizetype p = find(line, delimiter);
    if (p < 0)
        return std::nullopt;
    if (n == 1)
        return line.first(p).toString();
    QStringView s = line;
    int c = 1;
    while (c <= n - 1) {
        // Only one character of the match is stepped over, so with the delimiter "::" the line
        // "a::b" has ":b" as field 2.
        s = s.sliced(p + characterSize(s, p));
        p = find(s, delimiter);
        ++c;
        // The last field has no delimiter after it and runs to the line's end: "a;b;c" gives "c"
        // for n = 3.
        if (c == n)
            return p < 0 ? s.toString() : s.first(p).toString();
        if (p < 0)
            return QString(); // the line has no field n
    }
    return std::nullopt;
}

void splitRecordInto(QStringView line, int count, QStringView delimiter, RecordSlots& record) {
    fillRecord(
        line, count, [delimiter](QStringView l, int n) { return fieldOf(l, n, delimiter); },
        record);
}

int widestFieldLengthOf(const QStringList& lines, int n, QStringView delimiter, int captionLength) {
    return widestOver(
        lines, n, [delimiter](QStringView l, int k) { return fieldOf(l, k, delimiter); },
        captionLength);
}
