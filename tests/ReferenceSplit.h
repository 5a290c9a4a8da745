#pragma once

// A straightforward reading of decoded text into records and fields, one
// character at a time, written apart from the program's scanners so that their
// results can be checked against it.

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
    bool skipBlankLines = false; // lines with nothing before their break are no records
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

// One pass; literal is the index of a quote that is an ordinary character.
// open tells whether the text ended inside quotes; lastQuote where the last
// toggling quote stood.
inline QList<Record> readOnce(const QString& t, const Options& o, qsizetype literal, bool* open) {
    QList<Record> records;
    qsizetype i = 0;
    *open = false;
    while (i < t.size()) {
        if (o.skipBlankLines && isBreak(t[i])) {
            i = skipBreak(t, i);
            continue;
        }
        if (!o.commentPrefix.isEmpty() && QStringView(t).sliced(i).startsWith(o.commentPrefix)) {
            while (i < t.size() && !isBreak(t[i]))
                ++i;
            if (i < t.size())
                i = skipBreak(t, i);
            continue;
        }
        Record r;
        QString field;
        qsizetype fieldStart = i;
        bool inQuote = false;
        bool delimited = false;
        while (i < t.size()) {
            const QChar c = t[i];
            if (o.quoted && c == u'"' && i != literal) {
                inQuote = !inQuote;
                field += c;
                ++i;
            } else if (!inQuote && isBreak(c)) {
                break;
            } else if (!inQuote && !o.delimiter.isEmpty() &&
                       QStringView(t).sliced(i).startsWith(o.delimiter)) {
                r.raw << field;
                r.starts << fieldStart;
                field.clear();
                delimited = true;
                // One character of the delimiter is passed over, a surrogate pair whole.
                i += (t[i].isHighSurrogate() && i + 1 < t.size() && t[i + 1].isLowSurrogate()) ? 2
                                                                                               : 1;
                fieldStart = i;
            } else {
                field += c;
                ++i;
            }
        }
        if (delimited) {
            r.raw << field;
            r.starts << fieldStart;
        }
        *open = inQuote;
        records << r;
        if (i < t.size())
            i = skipBreak(t, i);
    }
    return records;
}

inline QList<Record> read(const QString& t, const Options& o, qsizetype* literalOut = nullptr) {
    bool open = false;
    qsizetype literal = -1;
    QList<Record> records = readOnce(t, o, literal, &open);
    if (open) {
        literal = t.lastIndexOf(u'"');
        records = readOnce(t, o, literal, &open);
    }
    if (literalOut)
        *literalOut = literal;
    return records;
}

// What a field shows: quotes dropped, a doubled quote inside quotes made one.
// literalInRaw is where the ordinary-character quote stands in raw (-1: none).
inline QString shown(const QString& raw, bool quoted, qsizetype literalInRaw = -1) {
    if (!quoted)
        return raw;
    QString out;
    bool inQuote = false;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw[i] != u'"' || i == literalInRaw) {
            out += raw[i];
        } else if (inQuote && i + 1 < raw.size() && raw[i + 1] == u'"' && i + 1 != literalInRaw) {
            out += u'"';
            ++i;
        } else {
            inQuote = !inQuote;
        }
    }
    return out;
}

inline QString trimmedRaw(const QString& raw, qsizetype* cut) {
    qsizetype b = 0, e = raw.size();
    while (b < e && raw[b].unicode() <= 32)
        ++b;
    while (e > b && raw[e - 1].unicode() <= 32)
        --e;
    *cut = b;
    return raw.sliced(b, e - b);
}

// The cells the grid shows for a record: each field trimmed, then its quotes
// dropped; empty for fields the record does not have.
inline QStringList cellsOf(const Record& r, int columns, bool quoted, qsizetype literal) {
    QStringList cells;
    for (int c = 0; c < columns; ++c) {
        if (c >= r.raw.size()) {
            cells << QString();
            continue;
        }
        qsizetype cut = 0;
        const QString raw = trimmedRaw(r.raw[c], &cut);
        cells << shown(raw, quoted, literal - r.starts[c] - cut);
    }
    return cells;
}

// The cells the grid shows for each of records.
inline std::vector<QStringList> cellsOfAll(const QList<Record>& records, int columns, bool quoted,
                                           qsizetype literal) {
    std::vector<QStringList> cells;
    cells.reserve(std::size_t(records.size()));
    for (const Record& r : records)
        cells.push_back(cellsOf(r, columns, quoted, literal));
    return cells;
}

// The widest field of each column as shown, untrimmed, over the records.
inline std::vector<int> widestOf(const QList<Record>& records, int columns, bool quoted,
                                 qsizetype literal) {
    std::vector<int> widths(std::size_t(columns), 0);
    for (const Record& r : records) {
        for (int c = 0; c < std::min(columns, int(r.raw.size())); ++c) {
            const int length = int(shown(r.raw[c], quoted, literal - r.starts[c]).size());
            widths[std::size_t(c)] = std::max(widths[std::size_t(c)], length);
        }
    }
    return widths;
}

} // namespace ReferenceSplit
