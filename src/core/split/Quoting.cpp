#include "core/split/Quoting.h"

namespace Quoting {

bool fieldMayEndAt(const char* text, std::size_t at, std::size_t end, QByteArrayView delimiter) {
    while (at < end && isBlank(text[at], delimiter))
        ++at;
    if (at >= end || text[at] == '\r' || text[at] == '\n')
        return true;
    const auto n = std::size_t(delimiter.size());
    return n > 0 && at + n <= end && std::memcmp(text + at, delimiter.data(), n) == 0;
}

namespace {

// The first run of quotes at or after p that closes quoted text; kNone if none.
std::size_t closingRunFrom(const char* text, std::size_t p, std::size_t end,
                           QByteArrayView delimiter, char quote) {
    while (p < end) {
        const void* hit = std::memchr(text + p, quote, end - p);
        if (!hit)
            return kNone;
        std::size_t run = std::size_t(static_cast<const char*>(hit) - text);
        const std::size_t first = run;
        while (run < end && text[run] == quote)
            ++run;
        if ((run - first) % 2 != 0 && fieldMayEndAt(text, run, end, delimiter))
            return run - 1;
        p = run;
    }
    return kNone;
}

// The first quote at or after p, not escaped, that closes quoted text; kNone if
// none. p is not escaped itself.
std::size_t closingEscapedFrom(const char* text, std::size_t p, std::size_t end,
                               QByteArrayView delimiter, Rule rule) {
    for (; p < end; ++p) {
        const char c = text[p];
        if (c == rule.escape)
            ++p;
        else if (c == rule.quote && fieldMayEndAt(text, p + 1, end, delimiter))
            return p;
    }
    return kNone;
}

// Whether a search for the closing quote begun at from and passing at (within
// quoted text) took the byte there as escaped: an odd run of escapes before it.
bool escapedFrom(const char* text, std::size_t from, std::size_t at, char escape) {
    std::size_t run = at;
    while (run > from && text[run - 1] == escape)
        --run;
    return (at - run) % 2 != 0;
}

std::size_t closingEscaped(const char* text, std::size_t open, std::size_t end,
                           QByteArrayView delimiter, Rule rule, ClosingMemo* memo) {
    if (!memo)
        return closingEscapedFrom(text, open + 1, end, delimiter, rule);
    // The last search, begun before this quote, read on from it as this one does
    // where it took the quote as a character of its own.
    const bool known = memo->end == end && memo->from <= open &&
                       (memo->found == kNone || memo->found > open) &&
                       !escapedFrom(text, memo->from, open, rule.escape);
    if (known)
        return memo->found;
    *memo = {open + 1, end, closingEscapedFrom(text, open + 1, end, delimiter, rule)};
    return memo->found;
}

} // namespace

std::size_t closingQuote(const char* text, std::size_t open, std::size_t end,
                         QByteArrayView delimiter, Rule rule, ClosingMemo* memo) {
    if (!rule.doubled())
        return closingEscaped(text, open, end, delimiter, rule, memo);
    const char quote = rule.quote;
    if (!memo)
        return closingRunFrom(text, open + 1, end, delimiter, quote);
    // The quotes right after this one make a run the last search saw one longer.
    std::size_t after = open + 1;
    while (after < end && text[after] == quote)
        ++after;
    if (after > open + 1 && (after - open - 1) % 2 != 0 &&
        fieldMayEndAt(text, after, end, delimiter))
        return after - 1;
    // Past that run the last search, begun before this quote, saw the same runs.
    const bool known =
        memo->end == end && memo->from <= open && (memo->found == kNone || memo->found >= after);
    if (known)
        return memo->found;
    *memo = {after, end, closingRunFrom(text, after, end, delimiter, quote)};
    return memo->found;
}

bool ordinaryInside(const char* text, std::size_t open, std::size_t close, Rule rule) {
    for (std::size_t q = open + 1; q < close;) {
        if (!rule.doubled()) {
            if (text[q] == rule.quote)
                return true;
            q += text[q] == rule.escape ? 2 : 1;
            continue;
        }
        // A run of an odd number of quotes holds one ordinary quote.
        std::size_t run = q;
        while (run < close && text[run] == rule.quote)
            ++run;
        if ((run - q) % 2 != 0)
            return true;
        q = run + (run == q);
    }
    return false;
}

QString quotedField(const QString& cell, QStringView delimiter, Rule rule) {
    const QChar quote = QLatin1Char(rule.quote);
    const bool needsQuotes = (!delimiter.isEmpty() && cell.contains(delimiter)) ||
                             cell.contains(u'\n') || cell.contains(u'\r') || cell.contains(quote);
    if (!needsQuotes)
        return cell;
    QString out = cell;
    if (rule.doubled()) {
        out.replace(quote, QString(2, quote));
    } else {
        const QChar escape = QLatin1Char(rule.escape);
        out.replace(escape, QString(2, escape));
        out.replace(quote, QString(escape) + quote);
    }
    return quote + out + quote;
}

} // namespace Quoting
