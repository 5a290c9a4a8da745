/*
 * Cuts raw bytes into records and records into fields, then turns fields into text or lengths.
 * recordEnd finds where a record stops, with RecordWalk deciding whether a quote opens a field of
 * several lines or is a stray; cutFields then works within that span, and fieldText or shownLength
 * read the spans it gives. readRecords runs the whole chain over a buffer. Spans are byte offsets
 * into the caller's text, and the quote questions go to Quoting, so that records and fields are
 * cut by the same rule.
 */
#include "core/split/SplitRule.h"

#include "core/split/LineBreaks.h"
#include "core/split/Quoting.h"

#include <cstring>
#include <vector>

namespace {

constexpr std::size_t kNone = Quoting::kNone;

bool delimiterAt(const char* text, std::size_t at, std::size_t end, const QByteArray& delimiter) {
    const std::size_t n = std::size_t(delimiter.size());
    return n > 0 && at + n <= end && text[at] == delimiter[0] &&
           (n == 1 || std::memcmp(text + at + 1, delimiter.constData() + 1, n - 1) == 0);
}

std::size_t findDelimiter(const char* text, std::size_t from, std::size_t end,
                          const QByteArray& delimiter) {
    const std::size_t n = std::size_t(delimiter.size());
    const char first = delimiter[0];
    while (from + n <= end) {
        // The count covers just the places where the whole delimiter still fits: 10 bytes and a
        // delimiter of 2 leave 9. The loop's condition keeps it at 1 or more, so the unsigned
        // subtraction cannot wrap.
        const void* hit = std::memchr(text + from, first, end - from - n + 1);
        if (!hit)
            return std::size_t(-1);
        const std::size_t at = std::size_t(static_cast<const char*>(hit) - text);
        if (n == 1 || std::memcmp(text + at + 1, delimiter.constData() + 1, n - 1) == 0)
            return at;
        from = at + 1;
    }
    return std::size_t(-1);
}

// The end of an unquoted field's text from from: the next delimiter, line
// break or end.
std::size_t unquotedEnd(const char* text, std::size_t from, std::size_t end,
                        const QByteArray& delimiter) {
    for (std::size_t p = from; p < end; ++p) {
        const char c = text[p];
        if (c == '\r' || c == '\n' || delimiterAt(text, p, end, delimiter))
            return p;
    }
    return end;
}

// Where the field that starts at begin in [begin, end) ends: at the delimiter, a
// line break or end. Its quoted text counts when it closes before end.
std::size_t fieldEnd(const char* text, std::size_t begin, std::size_t end, const SplitRule& rule) {
    const QByteArrayView d = rule.delimiter.bytes;
    std::size_t p = begin;
    if (rule.quoted) {
        const Quoting::Rule q = rule.quoting;
        if (const std::size_t open = Quoting::openingQuote(text, begin, end, d, q); open != kNone) {
            const std::size_t close = Quoting::closingQuote(text, open, end, d, q);
            if (close != kNone)
                p = close + 1;
        }
    }
    return unquotedEnd(text, p, end, rule.delimiter.bytes);
}

// The next delimiter at or after from (the start of a field) in [from, end):
// quoted text that closes within counts; -1 when there is none.
std::size_t nextDelimiter(const char* text, std::size_t from, std::size_t end,
                          const SplitRule& rule) {
    if (!rule.quoted)
        return findDelimiter(text, from, end, rule.delimiter.bytes);
    const std::size_t p = fieldEnd(text, from, end, rule);
    // fieldEnd also stops at a line break or the end, and neither of those is a delimiter.
    return p < end && delimiterAt(text, p, end, rule.delimiter.bytes) ? p : std::size_t(-1);
}

// How many fields [from, lineEnd) holds, from the start of a field at from; the
// first field's quote, if any, an ordinary character when firstPlain.
std::size_t fieldsOnLine(const char* text, std::size_t from, std::size_t lineEnd,
                         const SplitRule& rule, bool firstPlain = true) {
    const QByteArray& d = rule.delimiter.bytes;
    std::size_t fields = 1;
    std::size_t p =
        firstPlain ? unquotedEnd(text, from, lineEnd, d) : fieldEnd(text, from, lineEnd, rule);
    // On a single line a stop before lineEnd can only be a delimiter, and each one starts another
    // field, even an empty one: "a;" has 2 and an empty line has 1.
    while (p < lineEnd) {
        ++fields;
        p = fieldEnd(text, p + rule.delimiter.skip, lineEnd, rule);
    }
    return fields;
}

// A walk through one record from the start of a field at begin, field being that
// field's number: where the record ends and how many fields it had.
struct Walk {
    std::size_t end;
    std::size_t fields;
};

// The walk goes field by field and jumps over quoted text, so that only breaks outside it end the
// record. from and stray call each other, but stray asks with hint false, which keeps that to one
// level.
class RecordWalk {
public:
    RecordWalk(const char* text, std::size_t end, const SplitRule& rule, bool* reachedEnd,
               Quoting::ClosingMemo* memo)
        : m_text(text), m_end(end), m_rule(rule), m_reachedEnd(reachedEnd), m_memo(memo) {}

    // hint: whether the rule's field count decides between a stray quote and a
    // field of several lines.
    Walk from(std::size_t p, std::size_t field, bool hint) {
        const QByteArray& d = m_rule.delimiter.bytes;
        for (;;) {
            const std::size_t open = Quoting::openingQuote(m_text, p, m_end, d, m_rule.quoting);
            if (open != kNone) {
                const std::size_t lineEnd = nextBreak(m_text, open, m_end);
                const std::size_t close =
                    Quoting::closingQuote(m_text, open, m_end, d, m_rule.quoting, m_memo);
                // No closing quote was found up to the end, so more text could change the answer,
                // even though the record returned may stop earlier.
                if (close == kNone)
                    reached();
                if (close == kNone ||
                    (close > lineEnd && hint && stray(open, lineEnd, close, field)))
                    return {lineEnd, field + fieldsOnLine(m_text, open, lineEnd, m_rule) - 1};
                p = close + 1;
            }
            p = unquotedEnd(m_text, p, m_end, d);
            if (p >= m_end) {
                reached();
                return {m_end, field};
            }
            if (m_text[p] == '\r' || m_text[p] == '\n')
                return {p, field};
            // A delimiter right at the end leaves p at m_end, and the next round returns there
            // with the empty last field counted.
            p += m_rule.delimiter.skip;
            ++field;
        }
    }

private:
    // Whether the quote at open, in field number field, is a stray: its line has
    // the rule's fields with it taken as ordinary, and either the record its text
    // closing at close would make has not, or one of the lines up to the closing
    // quote's has them as well, read as a record of its own.
    bool stray(std::size_t open, std::size_t lineEnd, std::size_t close, std::size_t field) {
        // With 3 fields expected, a;"b LF c";d has only 2 on its first line, so its quote is no
        // stray. In a;"b;c LF d;e;f" the first line has 3, while the quoted reading makes a record
        // of 2: the quote is a stray, and the record ends at the first break.
        const std::size_t asLine = field + fieldsOnLine(m_text, open, lineEnd, m_rule) - 1;
        if (asLine != m_rule.fields)
            return false;
        // Only blanks can stand between a closing quote and the delimiter, break or end, so
        // starting a walk at close + 1 does not open quoted text there.
        if (from(close + 1, field, false).fields != m_rule.fields)
            return true;
        // close lies before m_end and afterBreak moves forward, so the loop ends after the line
        // that holds the closing quote.
        for (std::size_t line = afterBreak(m_text, lineEnd, m_end); line <= close;) {
            const std::size_t end = nextBreak(m_text, line, m_end);
            if (fieldsOnLine(m_text, line, end, m_rule, false) == m_rule.fields)
                return true;
            line = afterBreak(m_text, end, m_end);
        }
        return false;
    }
    void reached() {
        if (m_reachedEnd)
            *m_reachedEnd = true;
    }

    const char* m_text;
    std::size_t m_end;
    const SplitRule& m_rule;
    bool* m_reachedEnd;
    // May be null. closingQuote checks the memo by its offsets alone, so one memo must serve one
    // text, delimiter and quoting rule. The searches bounded by a line's end go through fieldEnd,
    // which passes none.
    Quoting::ClosingMemo* m_memo;
};

} // namespace

DelimiterBytes DelimiterBytes::from(const QString& delimiter, TextEncoding encoding) {
    DelimiterBytes d;
    if (delimiter.isEmpty())
        return d;
    const auto bytes = encodeText(delimiter, encoding);
    // A delimiter that cannot be encoded leaves d as it was constructed, just as an empty one
    // does.
    if (!bytes)
        return d;
    d.bytes = *bytes;
    // One character: a UTF-8 sequence is as long as its lead byte says.
    d.skip = 1;
    if (encoding == TextEncoding::Utf8) {
        // The lead byte of "€" is 0xE2, so skip is 3. skip covers the first character only: "::"
        // is 2 bytes long but has skip 1.
        const auto lead = static_cast<unsigned char>(d.bytes[0]);
        d.skip = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    }
    return d;
}

// fields and skipBlankLines are not set here and keep their defaults. A comment prefix that cannot
// be encoded becomes empty, and isComment then matches no line.
SplitRule SplitRule::from(const QString& delimiter, bool quoted, const QString& commentPrefix,
                          bool headerLine, TextEncoding encoding, Quoting::Rule quoting) {
    SplitRule rule;
    rule.delimiter = DelimiterBytes::from(delimiter, encoding);
    rule.quoted = quoted;
    rule.quoting = quoting;
    if (!commentPrefix.isEmpty())
        rule.commentPrefix = encodeText(commentPrefix, encoding).value_or(QByteArray());
    rule.headerLine = headerLine;
    return rule;
}

bool SplitRule::isComment(const char* text, std::size_t at, std::size_t end) const {
    const std::size_t n = std::size_t(commentPrefix.size());
    // Without n > 0 an empty prefix would match everywhere, as comparing no bytes gives equality.
    return n > 0 && at + n <= end && std::memcmp(text + at, commentPrefix.constData(), n) == 0;
}

// at has to be the start of a line: a break found there means that the line is blank.
bool SplitRule::passesOver(const char* text, std::size_t at, std::size_t end) const {
    return isComment(text, at, end) ||
           (skipBlankLines && at < end && (text[at] == '\r' || text[at] == '\n'));
}

// Writes at most maxFields spans to out and returns how many. 0 means that no field was cut, as
// when the record holds no delimiter; readRecords then takes the whole record as one field.
int cutFields(const char* text, ByteSpan record, const SplitRule& rule, int maxFields,
              ByteSpan* out, bool* moreFields) {
    if (moreFields)
        *moreFields = false;
    if (!rule.delimiter.found() || maxFields < 1)
        return 0;
    std::size_t p = nextDelimiter(text, record.begin, record.end, rule);
    if (p == std::size_t(-1))
        return 0;
    int count = 0;
    std::size_t start = record.begin;
    for (;;) {
        out[count++] = {start, p};
        start = p + rule.delimiter.skip;
        // A delimiter was just passed, so another field follows, if only an empty one. "a;b;c"
        // with maxFields 2 gives a and b and sets moreFields; with 3 the last span is added below
        // and it stays false.
        if (count == maxFields) {
            if (moreFields)
                *moreFields = true;
            return count;
        }
        p = nextDelimiter(text, start, record.end, rule);
        if (p == std::size_t(-1)) {
            out[count++] = {start, record.end};
            return count;
        }
    }
}

bool holdsOrdinaryQuotes(const char* text, ByteSpan record, const SplitRule& rule) {
    const Quoting::Rule q = rule.quoting;
    if (!rule.quoted || !Quoting::anyIn(text, record.begin, record.end, q))
        return false;
    const QByteArrayView d = rule.delimiter.bytes;
    // p may equal record.end: that is the empty field after a closing delimiter.
    for (std::size_t p = record.begin; p <= record.end;) {
        const std::size_t open = Quoting::openingQuote(text, p, record.end, d, q);
        const std::size_t close =
            open == kNone ? kNone : Quoting::closingQuote(text, open, record.end, d, q);
        const std::size_t stop = fieldEnd(text, p, record.end, rule);
        if (close == kNone
                ? Quoting::anyIn(text, p, stop, q)
                : Quoting::anyIn(text, p, open, q) || Quoting::anyIn(text, close + 1, stop, q))
            return true;
        // In "a"b" the middle quote stands alone and is ordinary, so this is true; in "a""b" the
        // two inner quotes pair up and it is not.
        if (close != kNone && Quoting::ordinaryInside(text, open, close, q))
            return true;
        if (stop >= record.end)
            break;
        p = stop + rule.delimiter.skip;
    }
    return false;
}

QString fieldText(const char* text, ByteSpan field, const SplitRule& rule, TextEncoding encoding,
                  bool trim) {
    // Trimming comes before the quotes are taken off, so blanks inside the quotes are kept.
    const auto [b, e] = trim ? trimmedSpan(text, field) : field;
    if (!rule.quoted || !Quoting::anyIn(text, b, e, rule.quoting))
        return decodeText(QByteArrayView(text + b, qsizetype(e - b)), encoding);
    // The shown bytes are gathered first and decoded in one go, which keeps characters of several
    // bytes whole. They are never more than the field's own, so the reserved room is enough.
    QByteArray shown;
    shown.reserve(qsizetype(e - b));
    Quoting::visitShown(text, b, e, rule.delimiter.bytes, rule.quoting,
                        [&](char c) { shown.append(c); });
    return decodeText(shown, encoding);
}

std::size_t recordEnd(const char* text, std::size_t begin, std::size_t end, const SplitRule& rule,
                      bool* reachedEnd, Quoting::ClosingMemo* memo) {
    if (!rule.quoted) {
        const std::size_t stop = nextBreak(text, begin, end);
        // The flag is only ever set, here and in RecordWalk, so the caller has to clear it before
        // the call.
        if (reachedEnd && stop == end)
            *reachedEnd = true;
        return stop;
    }
    RecordWalk walk(text, end, rule, reachedEnd, memo);
    // Without an expected field count there is nothing to judge a stray by, and a quote that
    // closes on a later line then makes a field of several lines.
    return walk.from(begin, 1, rule.fields > 0).end;
}

// Counts UTF-16 units without building the string. The field is not trimmed, so blanks around it
// count.
std::size_t shownLength(const char* text, ByteSpan field, const SplitRule& rule,
                        TextEncoding encoding) {
    const std::size_t n = field.end - field.begin;
    const bool utf8 = encoding == TextEncoding::Utf8;
    if (!rule.quoted || !Quoting::anyIn(text, field.begin, field.end, rule.quoting))
        return utf8 ? utf16LengthOfUtf8(text + field.begin, n) : n;
    std::size_t length = 0;
    const QByteArrayView d = rule.delimiter.bytes;
    Quoting::visitShown(text, field.begin, field.end, d, rule.quoting, [&](char shown) {
        const auto c = static_cast<unsigned char>(shown);
        // In UTF-8 continuation bytes add nothing, and a lead byte from 0xF0 on adds 2 for its
        // surrogate pair: C3 A9 gives 1, F0 9F 98 80 gives 2.
        length += !utf8 ? 1 : std::size_t((c & 0xC0) != 0x80) + std::size_t(c >= 0xF0);
    });
    return length;
}

QList<QStringList> readRecords(QByteArrayView bytes, const SplitRule& rule, TextEncoding encoding,
                               int maxRecords, std::vector<std::size_t>* starts) {
    const char* text = bytes.data();
    const auto end = std::size_t(bytes.size());
    QList<QStringList> records;
    std::vector<ByteSpan> spans;
    std::size_t at = 0;
    while (at < end && records.size() < maxRecords) {
        // Asked only where a record would start, so a comment prefix or a blank line inside quoted
        // text stays part of its field.
        if (rule.passesOver(text, at, end)) {
            at = lineStartAfter(text, at, end);
            continue;
        }
        const std::size_t stop = recordEnd(text, at, end, rule);
        const ByteSpan record{at, stop};
        // Each delimiter takes up at least one byte, so n bytes hold at most n + 1 fields (";;"
        // holds 3) and cutFields is not cut short.
        spans.resize(stop - at + 1);
        int count = cutFields(text, record, rule, int(spans.size()), spans.data());
        if (count == 0)
            spans[std::size_t(count++)] = record;
        QStringList fields;
        for (int f = 0; f < count; ++f)
            fields.append(fieldText(text, spans[std::size_t(f)], rule, encoding, true));
        records.append(fields);
        // Offsets are appended in step with the records; lines passed over get none.
        if (starts)
            starts->push_back(at);
        // For an empty record stop equals at, and stepping past its break is what moves the loop
        // on.
        at = afterBreak(text, stop, end);
    }
    return records;
}
