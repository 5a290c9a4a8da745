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
                           QByteArrayView delimiter) {
    while (p < end) {
        const void* hit = std::memchr(text + p, kQuote, end - p);
        if (!hit)
            return kNone;
        std::size_t run = std::size_t(static_cast<const char*>(hit) - text);
        const std::size_t first = run;
        while (run < end && text[run] == kQuote)
            ++run;
        if ((run - first) % 2 != 0 && fieldMayEndAt(text, run, end, delimiter))
            return run - 1;
        p = run;
    }
    return kNone;
}

} // namespace

std::size_t closingQuote(const char* text, std::size_t open, std::size_t end,
                         QByteArrayView delimiter, ClosingMemo* memo) {
    if (!memo)
        return closingRunFrom(text, open + 1, end, delimiter);
    // The quotes right after this one make a run the last search saw one longer.
    std::size_t after = open + 1;
    while (after < end && text[after] == kQuote)
        ++after;
    if (after > open + 1 && (after - open - 1) % 2 != 0 &&
        fieldMayEndAt(text, after, end, delimiter))
        return after - 1;
    // Past that run the last search, begun before this quote, saw the same runs.
    const bool known =
        memo->end == end && memo->from <= open && (memo->found == kNone || memo->found >= after);
    if (known)
        return memo->found;
    *memo = {after, end, closingRunFrom(text, after, end, delimiter)};
    return memo->found;
}

QString quotedField(const QString& cell, QStringView delimiter) {
    const QChar quote = QLatin1Char(kQuote);
    const bool needsQuotes = (!delimiter.isEmpty() && cell.contains(delimiter)) ||
                             cell.contains(u'\n') || cell.contains(u'\r') || cell.contains(quote);
    if (!needsQuotes)
        return cell;
    QString out = cell;
    out.replace(quote, QString(2, quote));
    return quote + out + quote;
}

} // namespace Quoting
