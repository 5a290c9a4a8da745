#include "core/split/SplitRule.h"

#include "core/split/LineBreaks.h"
#include "core/split/Quoting.h"

#include <cstring>
#include <vector>

namespace {

bool delimiterAt(const char* text, std::size_t at, std::size_t end, const QByteArray& delimiter) {
    const std::size_t n = std::size_t(delimiter.size());
    return at + n <= end && text[at] == delimiter[0] &&
           (n == 1 || std::memcmp(text + at + 1, delimiter.constData() + 1, n - 1) == 0);
}

std::size_t findDelimiter(const char* text, std::size_t from, std::size_t end,
                          const QByteArray& delimiter) {
    const std::size_t n = std::size_t(delimiter.size());
    const char first = delimiter[0];
    while (from + n <= end) {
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

// The next delimiter outside quotes at or after from; -1 when none. inQuote
// carries the quote state in and out.
std::size_t findQuotedDelimiter(const char* text, std::size_t from, std::size_t end,
                                const SplitRule& rule, bool& inQuote) {
    for (std::size_t p = from; p < end; ++p) {
        if (Quoting::toggles(text, p, rule.literalQuote))
            inQuote = !inQuote;
        else if (!inQuote && delimiterAt(text, p, end, rule.delimiter.bytes))
            return p;
    }
    return std::size_t(-1);
}

std::size_t nextDelimiter(const char* text, std::size_t from, std::size_t end,
                          const SplitRule& rule, bool& inQuote) {
    return rule.quoted ? findQuotedDelimiter(text, from, end, rule, inQuote)
                       : findDelimiter(text, from, end, rule.delimiter.bytes);
}

} // namespace

DelimiterBytes DelimiterBytes::from(const QString& delimiter, TextEncoding encoding) {
    DelimiterBytes d;
    if (delimiter.isEmpty())
        return d;
    const auto bytes = encodeText(delimiter, encoding);
    if (!bytes)
        return d;
    d.bytes = *bytes;
    // One character: a UTF-8 sequence is as long as its lead byte says.
    d.skip = 1;
    if (encoding == TextEncoding::Utf8) {
        const auto lead = static_cast<unsigned char>(d.bytes[0]);
        d.skip = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    }
    return d;
}

SplitRule SplitRule::from(const QString& delimiter, bool quoted, const QString& commentPrefix,
                          bool headerLine, TextEncoding encoding) {
    SplitRule rule;
    rule.delimiter = DelimiterBytes::from(delimiter, encoding);
    rule.quoted = quoted;
    if (!commentPrefix.isEmpty())
        rule.commentPrefix = encodeText(commentPrefix, encoding).value_or(QByteArray());
    rule.headerLine = headerLine;
    return rule;
}

bool SplitRule::isComment(const char* text, std::size_t at, std::size_t end) const {
    const std::size_t n = std::size_t(commentPrefix.size());
    return n > 0 && at + n <= end && std::memcmp(text + at, commentPrefix.constData(), n) == 0;
}

bool SplitRule::passesOver(const char* text, std::size_t at, std::size_t end) const {
    return isComment(text, at, end) ||
           (skipBlankLines && at < end && (text[at] == '\r' || text[at] == '\n'));
}

int cutFields(const char* text, ByteSpan record, const SplitRule& rule, int maxFields,
              ByteSpan* out, bool* moreFields) {
    if (moreFields)
        *moreFields = false;
    if (!rule.delimiter.found() || maxFields < 1)
        return 0;
    bool inQuote = false;
    std::size_t p = nextDelimiter(text, record.begin, record.end, rule, inQuote);
    if (p == std::size_t(-1))
        return 0;
    int count = 0;
    std::size_t start = record.begin;
    for (;;) {
        out[count++] = {start, p};
        start = p + rule.delimiter.skip;
        if (count == maxFields) {
            if (moreFields)
                *moreFields = true;
            return count;
        }
        p = nextDelimiter(text, start, record.end, rule, inQuote);
        if (p == std::size_t(-1)) {
            out[count++] = {start, record.end};
            return count;
        }
    }
}

QString fieldText(const char* text, ByteSpan field, const SplitRule& rule, TextEncoding encoding,
                  bool trim) {
    const auto [b, e] = trim ? trimmedSpan(text, field) : field;
    if (!rule.quoted || !Quoting::anyIn(text, b, e))
        return decodeText(QByteArrayView(text + b, qsizetype(e - b)), encoding);
    QByteArray shown;
    shown.reserve(qsizetype(e - b));
    Quoting::visitShown(text, b, e, rule.literalQuote, [&](char c) { shown.append(c); });
    return decodeText(shown, encoding);
}

std::size_t recordEnd(const char* text, std::size_t begin, std::size_t end, const SplitRule& rule,
                      bool* open) {
    if (open)
        *open = false;
    if (!rule.quoted)
        return nextBreak(text, begin, end);
    bool inQuote = false;
    for (std::size_t p = begin; p < end; ++p) {
        const char c = text[p];
        if (Quoting::toggles(text, p, rule.literalQuote))
            inQuote = !inQuote;
        else if (!inQuote && (c == '\r' || c == '\n'))
            return p;
    }
    if (open)
        *open = inQuote;
    return end;
}

std::size_t recordEndClosingQuotes(const char* text, std::size_t begin, std::size_t end,
                                   SplitRule& rule) {
    bool open = false;
    const std::size_t stop = recordEnd(text, begin, end, rule, &open);
    if (!open)
        return stop;
    // The quote that was never closed is an ordinary character.
    rule.literalQuote = Quoting::lastIn(text, begin, end);
    return recordEnd(text, begin, end, rule);
}

std::size_t shownLength(const char* text, ByteSpan field, const SplitRule& rule,
                        TextEncoding encoding) {
    const std::size_t n = field.end - field.begin;
    const bool utf8 = encoding == TextEncoding::Utf8;
    if (!rule.quoted || !Quoting::anyIn(text, field.begin, field.end))
        return utf8 ? utf16LengthOfUtf8(text + field.begin, n) : n;
    std::size_t length = 0;
    Quoting::visitShown(text, field.begin, field.end, rule.literalQuote, [&](char shown) {
        const auto c = static_cast<unsigned char>(shown);
        length += !utf8 ? 1 : std::size_t((c & 0xC0) != 0x80) + std::size_t(c >= 0xF0);
    });
    return length;
}

QList<QStringList> readRecords(QByteArrayView bytes, SplitRule rule, TextEncoding encoding,
                               int maxRecords) {
    const char* text = bytes.data();
    const auto end = std::size_t(bytes.size());
    QList<QStringList> records;
    std::vector<ByteSpan> spans;
    std::size_t at = 0;
    while (at < end && records.size() < maxRecords) {
        if (rule.passesOver(text, at, end)) {
            at = lineStartAfter(text, at, end);
            continue;
        }
        bool open = false;
        std::size_t stop = recordEnd(text, at, end, rule, &open);
        if (open) {
            // The quote that was never closed is an ordinary character.
            rule.literalQuote = Quoting::lastIn(text, at, end);
            stop = recordEnd(text, at, end, rule);
        }
        const ByteSpan record{at, stop};
        spans.resize(stop - at + 1);
        int count = cutFields(text, record, rule, int(spans.size()), spans.data());
        if (count == 0)
            spans[std::size_t(count++)] = record;
        QStringList fields;
        for (int f = 0; f < count; ++f)
            fields.append(fieldText(text, spans[std::size_t(f)], rule, encoding, true));
        records.append(fields);
        at = afterBreak(text, stop, end);
    }
    return records;
}
