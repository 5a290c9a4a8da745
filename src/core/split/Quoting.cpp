#include "core/split/Quoting.h"

#include "core/split/LineBreaks.h"

namespace Quoting {

std::size_t recordStartAfter(const char* text, std::size_t at, std::size_t end, bool inQuote,
                             std::size_t literal) {
    for (std::size_t p = at; p < end; ++p) {
        if (toggles(text, p, literal))
            inQuote = !inQuote;
        else if (!inQuote && (text[p] == '\r' || text[p] == '\n'))
            return afterBreak(text, p, end);
    }
    return end;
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
