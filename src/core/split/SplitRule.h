#pragma once

#include "core/split/Quoting.h"
#include "platform/TextCodec.h"

#include <cstddef>
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

// The delimiter as bytes of the file's encoding. After a match, skip bytes (one
// character) are passed over before searching on. An empty delimiter, or one the
// encoding cannot hold, is never found.
struct DelimiterBytes {
    QByteArray bytes;
    std::size_t skip = 0;
    bool found() const { return !bytes.isEmpty(); }
    // At most one byte: an ASCII character, the same in every encoding, or none.
    bool oneByte() const { return bytes.size() <= 1; }
    // The byte a one-byte scan looks for. Without a delimiter nothing is ever
    // split: an LF stands in, as it always ends a line before it could split one.
    char scanByte() const { return found() ? bytes[0] : '\n'; }

    static DelimiterBytes from(const QString& delimiter, TextEncoding encoding);
};

struct ByteSpan {
    std::size_t begin;
    std::size_t end;
};

// span without the spaces and control characters (bytes up to 32) at its ends:
// the part of a field the grid shows.
inline ByteSpan trimmedSpan(const char* text, ByteSpan span) {
    while (span.begin < span.end && static_cast<unsigned char>(text[span.begin]) <= 32)
        ++span.begin;
    while (span.end > span.begin && static_cast<unsigned char>(text[span.end - 1]) <= 32)
        --span.end;
    return span;
}

// How the text of a data file is cut into records and a record into fields. A
// record is a line; with quoting, a line break inside quotes belongs to its field,
// so a record may span several lines.
//
// Quoting, when on, follows the rule in Quoting.h. Where a quote opens a field
// whose text would close only on a later line, recordEnd decides whether it does
// (a field of several lines) or the quote is a stray, ordinary character: the
// type's field count tells them apart, see recordEnd.
//
// Comments: a line that starts with the comment prefix, where a record would
// start, is no record. The header line, when there is one, is the first record.
struct SplitRule {
    DelimiterBytes delimiter;
    bool quoted = false;
    // With quoting: the quote character and how quotes are written inside.
    Quoting::Rule quoting;
    QByteArray commentPrefix; // in the file's encoding; empty: no comments
    bool headerLine = false;
    // How many fields a record has, when the type says so (0: not known).
    std::size_t fields = 0;

    static SplitRule from(const QString& delimiter, bool quoted, const QString& commentPrefix,
                          bool headerLine, TextEncoding encoding, Quoting::Rule quoting = {});

    bool isComment(const char* text, std::size_t at, std::size_t end) const;

    // Blank lines (nothing before their break) are no records either, when set.
    bool skipBlankLines = false;
    // Whether the line that starts at at is no record: a comment line, or a
    // blank line where those are passed over.
    bool passesOver(const char* text, std::size_t at, std::size_t end) const;
    // Whether any line may be passed over: a record then need not follow the
    // break of the one before at once.
    bool passesOverLines() const { return !commentPrefix.isEmpty() || skipBlankLines; }
};

// Cuts record (begin..end of text, without its final break) into at most
// maxFields fields, writing their spans (quotes included) to out. Returns how many
// were cut: 0 when the record holds no delimiter outside quotes. Fields past
// maxFields are not cut; moreFields tells whether there were any. Quoted text that
// does not close within the record is no quoted text: its quote is ordinary.
int cutFields(const char* text, ByteSpan record, const SplitRule& rule, int maxFields,
              ByteSpan* out, bool* moreFields = nullptr);

// Whether the record holds a quote that is an ordinary character: one that neither
// opens, closes nor pairs with another inside quoted text.
bool holdsOrdinaryQuotes(const char* text, ByteSpan record, const SplitRule& rule);

// What a field shows: with quoting, its quotes removed and doubled quotes made one
// (or escapes taken off).
// trim first drops the characters of code 32 or less at both ends of the field.
QString fieldText(const char* text, ByteSpan field, const SplitRule& rule, TextEncoding encoding,
                  bool trim);

// Where the record that starts at begin ends: its first line break outside quoted
// text (end when there is none), the text ending at end.
//
// A quote that opens a field whose text closes only on a later line opens a field
// of several lines, unless the text never closes or, when the rule knows how many
// fields a record has, the line holds exactly that many fields with the quote
// taken as an ordinary character and either the record of several lines does not
// or a line up to the closing quote's, read as a record of its own, does too: the
// quote is then a stray, and the record ends with the line. Either way the record
// is cut the same by cutFields alone.
//
// reachedEnd, when given, is set when the answer depends on where the text ends
// (the search for a closing quote or for the record's end reached end), so that a
// caller holding only part of the text knows to read more. memo speeds up the
// search for closing quotes over many records; it must be used with one text.
std::size_t recordEnd(const char* text, std::size_t begin, std::size_t end, const SplitRule& rule,
                      bool* reachedEnd = nullptr, Quoting::ClosingMemo* memo = nullptr);

// The length of fieldText(text, field, rule, encoding, false) in UTF-16 units,
// without making it.
std::size_t shownLength(const char* text, ByteSpan field, const SplitRule& rule,
                        TextEncoding encoding);

// The records of a short text (a sample of a file), comment lines passed over,
// each as the shown, trimmed texts of all its fields; a record without the
// delimiter is one field. At most maxRecords records; the header line, if the
// rule has one, is the first. starts, when given, gets where each record starts.
QList<QStringList> readRecords(QByteArrayView text, const SplitRule& rule, TextEncoding encoding,
                               int maxRecords, std::vector<std::size_t>* starts = nullptr);
