#pragma once

// A straightforward reading of decoded text into records and fields, one
// character at a time, written apart from the program's scanners so that their
// results can be checked against it.
//
// Quoting: a quote opens quoted text only at a field's start (after blanks) and
// closes it only where the field may end (blanks, then the delimiter, a break or
// the end) after a run of an odd number of quotes; two quotes inside stand for
// one; other quotes are ordinary. A record ends at a break outside quoted text. A
// quote whose text closes only on a later line opens a field of several lines,
// unless it never closes, or the type's field count is known and its line has
// that many fields with the quote read plainly while the longer record has not,
// or a line up to the closing quote's has that many too, read on its own.
//
// The quote may be another character, and with an escape, inside quoted text the
// escape makes the character after it ordinary (and is not shown); quotes are then
// never paired: the first quote not escaped that the field may end after closes.

#include <algorithm>
#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

namespace ReferenceSplit {

struct Options {
    QString delimiter;
    bool quoted = false;
    QString commentPrefix;
    bool headerLine = false;
    int fields = 0;              // a record's fields as the type has them; 0: not known
    bool skipBlankLines = false; // lines with nothing before their break are no records
    int skipLines = 0;           // lines left out before the header and the records
    int footerLines = 0;         // lines left out at the end
    QChar quote = u'"';
    QChar escape = QChar(); // none: quotes are doubled
};

// Plain text split at delimiter: no quoting, comments or header.
inline Options unquoted(const QString& delimiter) {
    Options options;
    options.delimiter = delimiter;
    return options;
}

// Lines as one text, each ended by a line feed (none for no lines).
inline QString linesText(const QStringList& lines) {
    QString text;
    for (const QString& line : lines)
        text += line + u'\n';
    return text;
}

struct Record {
    QStringList raw;         // the fields as they stand, quotes included; empty without a delimiter
    QList<qsizetype> starts; // where each field starts in the text
};

inline bool isBreak(QChar c) {
    return c == u'\r' || c == u'\n';
}

// Past the break at i.
inline qsizetype skipBreak(const QString& t, qsizetype i) {
    if (i < t.size() && t[i] == u'\r' && i + 1 < t.size() && t[i + 1] == u'\n')
        return i + 2;
    return i + 1;
}

inline bool delimiterAt(const QString& t, qsizetype i, const Options& o) {
    return !o.delimiter.isEmpty() && QStringView(t).sliced(i).startsWith(o.delimiter);
}

// One character of the delimiter: a surrogate pair whole.
inline qsizetype delimiterStep(const QString& t, qsizetype i) {
    return (t[i].isHighSurrogate() && i + 1 < t.size() && t[i + 1].isLowSurrogate()) ? 2 : 1;
}

// A space or tab that does not start the delimiter.
inline bool isBlank(QChar c, const Options& o) {
    return (c == u' ' || c == u'\t') && (o.delimiter.isEmpty() || o.delimiter[0] != c);
}

// Whether a field may end at i of t (which ends at end): blanks, then the
// delimiter, a break or the end.
inline bool mayEndAt(const QString& t, qsizetype i, qsizetype end, const Options& o) {
    while (i < end && isBlank(t[i], o))
        ++i;
    return i >= end || isBreak(t[i]) || (delimiterAt(t, i, o) && i + o.delimiter.size() <= end);
}

// The quote that closes quoted text opened at open, before end; -1 when none: the
// last quote of the first run of an odd number of quotes that a field may end after.
inline qsizetype closingOf(const QString& t, qsizetype open, qsizetype end, const Options& o) {
    qsizetype i = open + 1;
    while (i < end) {
        if (!o.escape.isNull() && t[i] == o.escape) {
            i += 2;
            continue;
        }
        if (t[i] != o.quote) {
            ++i;
            continue;
        }
        if (!o.escape.isNull()) {
            if (mayEndAt(t, i + 1, end, o))
                return i;
            ++i;
            continue;
        }
        qsizetype run = 0;
        while (i < end && t[i] == o.quote) {
            ++run;
            ++i;
        }
        if (run % 2 == 1 && mayEndAt(t, i, end, o))
            return i - 1;
    }
    return -1;
}

// The first non-blank character of a field starting at i when it is a quote; -1
// otherwise.
inline qsizetype openingAt(const QString& t, qsizetype i, qsizetype end, const Options& o) {
    while (i < end && isBlank(t[i], o))
        ++i;
    return o.quoted && i < end && t[i] == o.quote ? i : -1;
}

// The fields of [begin, end), which starts a field: each field's quoted text
// counts when it closes before end (unless the first is to be read plainly);
// a field runs to the next delimiter outside it.
inline Record cutLocal(const QString& t, qsizetype begin, qsizetype end, const Options& o,
                       bool firstPlain = false) {
    Record r;
    qsizetype i = begin;
    bool delimited = false;
    for (bool first = true;; first = false) {
        const qsizetype fieldStart = i;
        const qsizetype open = firstPlain && first ? -1 : openingAt(t, i, end, o);
        if (open >= 0) {
            const qsizetype close = closingOf(t, open, end, o);
            if (close >= 0)
                i = close + 1;
        }
        while (i < end && !isBreak(t[i]) && !delimiterAt(t, i, o))
            ++i;
        r.raw << t.sliced(fieldStart, i - fieldStart);
        r.starts << fieldStart;
        if (i >= end || isBreak(t[i]))
            break;
        delimited = true;
        i += delimiterStep(t, i);
    }
    if (!delimited) {
        r.raw.clear();
        r.starts.clear();
    }
    return r;
}

inline qsizetype fieldCount(const Record& r) {
    return std::max<qsizetype>(1, r.raw.size());
}

inline qsizetype lineEndFrom(const QString& t, qsizetype i) {
    while (i < t.size() && !isBreak(t[i]))
        ++i;
    return i;
}

// Where the record from the start of field number field at i ends, and how many
// fields it has; hint: whether the type's field count tells stray quotes.
inline std::pair<qsizetype, qsizetype> walk(const QString& t, qsizetype i, qsizetype field,
                                            const Options& o, bool hint) {
    for (;;) {
        const qsizetype open = openingAt(t, i, t.size(), o);
        if (open >= 0) {
            const qsizetype lineEnd = lineEndFrom(t, open);
            const qsizetype close = closingOf(t, open, t.size(), o);
            bool stray = close < 0;
            const qsizetype asLine = field - 1 + fieldCount(cutLocal(t, open, lineEnd, o, true));
            if (!stray && close > lineEnd && hint && asLine == o.fields) {
                // Both readings may make a record of the type's fields: then a line up to
                // the closing quote's that makes one on its own tells it is a stray.
                stray = walk(t, close + 1, field, o, false).second != o.fields;
                for (qsizetype line = skipBreak(t, lineEnd); !stray && line <= close;) {
                    const qsizetype end = lineEndFrom(t, line);
                    stray = fieldCount(cutLocal(t, line, end, o)) == o.fields;
                    line = skipBreak(t, end);
                }
            }
            if (stray)
                return {lineEnd, asLine};
            i = close + 1;
        }
        while (i < t.size() && !isBreak(t[i]) && !delimiterAt(t, i, o))
            ++i;
        if (i >= t.size() || isBreak(t[i]))
            return {i, field};
        i += delimiterStep(t, i);
        ++field;
    }
}

// Where the text after its first lines lines starts.
inline qsizetype pastLines(const QString& t, int lines) {
    qsizetype i = 0;
    for (int n = 0; n < lines && i < t.size(); ++n) {
        i = lineEndFrom(t, i);
        if (i < t.size())
            i = skipBreak(t, i);
    }
    return i;
}

inline QList<Record> readAll(const QString& t, const Options& o);

// The text's records, comment lines (and blank ones, where told) passed over;
// the lines skipped at the start and the footer lines left out first.
inline QList<Record> read(const QString& t, const Options& o) {
    if (o.skipLines <= 0 && o.footerLines <= 0)
        return readAll(t, o);
    const qsizetype begin = pastLines(t, o.skipLines);
    QList<qsizetype> lineStarts;
    for (qsizetype i = begin; i < t.size();) {
        lineStarts << i;
        i = lineEndFrom(t, i);
        if (i < t.size())
            i = skipBreak(t, i);
    }
    const qsizetype kept = std::max<qsizetype>(0, lineStarts.size() - o.footerLines);
    const qsizetype end = kept < lineStarts.size() ? lineStarts[kept] : t.size();
    Options inner = o;
    inner.skipLines = inner.footerLines = 0;
    QList<Record> records = readAll(t.sliced(begin, end - begin), inner);
    for (Record& r : records) {
        for (qsizetype& start : r.starts)
            start += begin;
    }
    return records;
}

inline QList<Record> readAll(const QString& t, const Options& o) {
    QList<Record> records;
    qsizetype i = 0;
    while (i < t.size()) {
        if (o.skipBlankLines && isBreak(t[i])) {
            i = skipBreak(t, i);
            continue;
        }
        if (!o.commentPrefix.isEmpty() && QStringView(t).sliced(i).startsWith(o.commentPrefix)) {
            i = lineEndFrom(t, i);
            if (i < t.size())
                i = skipBreak(t, i);
            continue;
        }
        const qsizetype end = o.quoted ? walk(t, i, 1, o, o.fields > 0).first : lineEndFrom(t, i);
        records << cutLocal(t, i, end, o);
        i = end < t.size() ? skipBreak(t, end) : end;
    }
    return records;
}

// What a field shows: where it is quoted text that closes at its end (blanks
// aside), the text inside with each pair of quotes made one (or each escape
// taken off); otherwise as it is.
inline QString shown(const QString& raw, const Options& o) {
    const qsizetype open = openingAt(raw, 0, raw.size(), o);
    const qsizetype close = open < 0 ? -1 : closingOf(raw, open, raw.size(), o);
    if (close < 0)
        return raw;
    QString inside;
    for (qsizetype i = open + 1; i < close; ++i) {
        if (!o.escape.isNull() && raw[i] == o.escape && i + 1 < close)
            ++i;
        inside += raw[i];
        if (o.escape.isNull() && raw[i] == o.quote && i + 1 < close && raw[i + 1] == o.quote)
            ++i;
    }
    return raw.first(open) + inside + raw.sliced(close + 1);
}

inline QString trimmedRaw(const QString& raw) {
    qsizetype b = 0, e = raw.size();
    while (b < e && raw[b].unicode() <= 32)
        ++b;
    while (e > b && raw[e - 1].unicode() <= 32)
        --e;
    return raw.sliced(b, e - b);
}

// The cells the grid shows for a record: each field trimmed, then its quotes
// dropped; empty for fields the record does not have.
inline QStringList cellsOf(const Record& r, int columns, const Options& o) {
    QStringList cells;
    for (int c = 0; c < columns; ++c)
        cells << (c < r.raw.size() ? shown(trimmedRaw(r.raw[c]), o) : QString());
    return cells;
}

// The cells the grid shows for each of records.
inline std::vector<QStringList> cellsOfAll(const QList<Record>& records, int columns,
                                           const Options& o) {
    std::vector<QStringList> cells;
    cells.reserve(std::size_t(records.size()));
    for (const Record& r : records)
        cells.push_back(cellsOf(r, columns, o));
    return cells;
}

// The widest field of each column as shown, untrimmed, over the records.
inline std::vector<int> widestOf(const QList<Record>& records, int columns, const Options& o) {
    std::vector<int> widths(std::size_t(columns), 0);
    for (const Record& r : records) {
        for (int c = 0; c < std::min(columns, int(r.raw.size())); ++c) {
            const int length = int(shown(r.raw[c], o).size());
            widths[std::size_t(c)] = std::max(widths[std::size_t(c)], length);
        }
    }
    return widths;
}

} // namespace ReferenceSplit
