#pragma once

// Random data files for the tests that compare the loader with a plain reading
// of the same text, and the processor's instruction levels they are read at.

#include "core/file/DataFile.h"
#include "platform/CpuLevel.h"

#include <QByteArray>
#include <QList>
#include <QRandomGenerator>
#include <QString>

namespace RandomText {

// Random text made of fields, delimiters, blanks and breaks of every kind.
inline QByteArray plain(QRandomGenerator& random, const QByteArray& delimiter,
                        const QString& flavour, qsizetype targetSize) {
    const QList<QByteArray> pieces = [&]() -> QList<QByteArray> {
        QList<QByteArray> p{"a", "bc", "Z", "0", " ", "  ", "\t", "x y", ":", ";", ","};
        if (flavour == "utf8")
            p << "\xC3\xBC"
              << "\xE2\x82\xAC"
              << "\xF0\x9F\x98\x80"
              << "\xC2\xA7";
        if (flavour == "1252")
            p << "\xFC"
              << "\x80"
              << "\xA7"
              << "\xFF";
        return p;
    }();
    const QList<QByteArray> breaks{"\r\n", "\n", "\r", "\n\r", "\r\r\n"};
    QByteArray out;
    while (out.size() < targetSize) {
        const int fields = int(random.bounded(12));
        for (int f = 0; f < fields; ++f) {
            const int parts = int(random.bounded(4));
            for (int k = 0; k < parts; ++k)
                out += pieces[random.bounded(int(pieces.size()))];
            if (f + 1 < fields || random.bounded(4) == 0)
                out += delimiter;
        }
        if (random.bounded(50) == 0)
            out += QByteArray(int(random.bounded(300)), 'w'); // a long field
        if (random.bounded(50) == 0) // far more fields than any type has, over many blocks
            out += delimiter.repeated(int(random.bounded(300)));
        out += breaks[random.bounded(int(breaks.size()))];
    }
    if (random.bounded(2) == 0)
        out.chop(1); // sometimes no final break, or half of one
    return out;
}

// Random text with quoted fields: delimiters, breaks and doubled quotes inside
// quotes, stray quotes, comment lines and every kind of break.
inline QByteArray quoted(QRandomGenerator& random, const QByteArray& delimiter,
                         const QString& flavour, qsizetype targetSize) {
    QList<QByteArray> pieces{"a",
                             "bc",
                             " ",
                             "x y",
                             "#",
                             "\"",
                             "\"\"",
                             "\"q,d\"",
                             "\"line\nbreak\"",
                             "\"cr\r\nlf\"",
                             "\"say \"\"hi\"\"\"",
                             "\"\"\"\"",
                             "\t",
                             ";"};
    pieces << "\"" + delimiter + "\"";
    if (flavour == "utf8")
        pieces << "\xC3\xBC"
               << "\"\xE2\x82\xAC\""
               << "\xF0\x9F\x98\x80";
    if (flavour == "1252")
        pieces << "\xFC"
               << "\"\x80\"";
    const QList<QByteArray> breaks{"\r\n", "\n", "\r", "\n\r"};
    QByteArray out;
    while (out.size() < targetSize) {
        if (random.bounded(20) == 0)
            out += "# a comment, with \"a quote";
        const int fields = int(random.bounded(9));
        for (int f = 0; f < fields; ++f) {
            const int parts = int(random.bounded(3));
            for (int k = 0; k < parts; ++k)
                out += pieces[random.bounded(int(pieces.size()))];
            if (f + 1 < fields || random.bounded(4) == 0)
                out += delimiter;
        }
        out += breaks[random.bounded(int(breaks.size()))];
    }
    if (random.bounded(2) == 0)
        out.chop(1);
    return out;
}

// text as a type quoting with quote would write it: its double quotes and quote
// characters swapped. With an escape, some doubled quotes become an escaped one,
// and escapes stand here and there before ASCII bytes (inside quoted text and out,
// before breaks, before another escape) and at the end.
inline QByteArray requoted(QRandomGenerator& random, QByteArray text, char quote, char escape) {
    for (char& c : text)
        c = c == '"' ? quote : c == quote ? '"' : c;
    if (!escape)
        return text;
    QByteArray out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool ascii = static_cast<unsigned char>(text[i]) < 0x80;
        if (ascii && random.bounded(12) == 0)
            out += escape;
        if (text[i] == quote && i + 1 < text.size() && text[i + 1] == quote &&
            random.bounded(2) == 0) {
            out += escape;
            ++i;
        }
        out += text[i];
    }
    if (random.bounded(2) == 0)
        out += escape;
    return out;
}

// Every level, plain C++ first; a level the processor lacks runs as the highest
// one it has.
inline const QList<CpuLevel>& everyLevel() {
    static const QList<CpuLevel> levels{CpuLevel::Portable, CpuLevel::Baseline, CpuLevel::Popcnt,
                                        CpuLevel::Avx2, CpuLevel::Avx512};
    return levels;
}

// Large inputs take the levels in turn, one each: the row's number picks it.
inline CpuLevel levelOfRow(int row) {
    return everyLevel()[row % everyLevel().size()];
}

inline const char* levelName(CpuLevel level) {
    static const char* const names[] = {"portable", "baseline", "popcnt", "avx2", "avx512"};
    return names[int(level)];
}

// Limits the level while a test runs (to what this processor has at most).
struct LevelLimit {
    explicit LevelLimit(CpuLevel level) { limitCpuLevel(level); }
    ~LevelLimit() { limitCpuLevel(CpuLevel::Avx512); }
};

// How many of file's records, read in blocks of about blockBytes as find, sort
// and filter read them, come in order with the expected cells, up to the first
// that does not (which is told).
inline std::size_t recordsMatchingInBlocks(const DataFile& file,
                                           const std::vector<QStringList>& expected, int columns,
                                           std::size_t blockBytes = std::size_t(64) << 10) {
    std::size_t next = 0;
    file.scan(
        0, file.lineCount(),
        [&](const RowBlock& block) {
            for (std::size_t k = 0; k < block.size(); ++k, ++next) {
                if (block.first + k != next || block.cells(k, columns) != expected[next]) {
                    qWarning("record %zu: %s, not %s", next,
                             qPrintable(block.cells(k, columns).join('|')),
                             qPrintable(expected[next].join('|')));
                    return false;
                }
            }
            return true;
        },
        blockBytes);
    return next;
}

} // namespace RandomText
