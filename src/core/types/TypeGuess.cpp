#include "core/types/TypeGuess.h"

#include "core/profile/CellKinds.h"
#include "core/rows/NumberFormat.h"
#include "core/split/LineBreaks.h"
#include "core/split/Quoting.h"
#include "core/split/SplitRule.h"
#include "core/types/TableStart.h"
#include "platform/PlatformError.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <vector>

namespace TypeGuess {

namespace {

// One delimiter tried on the sample.
struct Trial {
    QString delimiter;
    bool quoted = false;
    QList<QStringList> records; // those of the table: blank lines and lines before it left out
    int mode = 0;               // the field count most records have
    double consistency = 0;     // the share of records with that count
    int most = 0;               // the most fields of any record
    int linesBefore = 0;        // the lines before the table
    bool blankLines = false;    // whether the table holds blank lines
    double score = 0;           // how regular and how typed the table is
};

// Lines that start with "#", while others do not, are comments.
QString commentPrefixOf(QByteArrayView text) {
    int comments = 0, lines = 0;
    for (qsizetype at = 0; at < text.size();) {
        qsizetype end = at;
        while (end < text.size() && text[end] != '\n' && text[end] != '\r')
            ++end;
        if (end > at) {
            ++lines;
            comments += text[at] == '#' ? 1 : 0;
        }
        at = end + 1;
    }
    return comments > 0 && comments < lines ? QStringLiteral("#") : QString();
}

// Whether some field opens with a double quote: at the start of a line or right
// after the delimiter.
bool fieldsOpenWithQuotes(QByteArrayView text, char delimiter) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != Quoting::kQuote)
            continue;
        if (i == 0)
            return true;
        const char before = text[i - 1];
        if (before == delimiter || before == '\n' || before == '\r')
            return true;
    }
    return false;
}

// The most common field count of records, the larger of two as common, and
// how many records have it.
std::pair<int, int> modeOf(const QList<QStringList>& records) {
    std::map<int, int> counts;
    for (const QStringList& record : records)
        ++counts[int(record.size())];
    std::pair<int, int> mode{0, 0};
    for (const auto& [count, many] : counts) {
        if (many >= mode.second)
            mode = {count, many};
    }
    return mode;
}

// The lines (ended by CR, LF or CR LF) that start before at.
int linesBefore(QByteArrayView text, std::size_t at) {
    int lines = 0;
    for (std::size_t start = 0; start < at; ++lines)
        start = lineStartAfter(text.data(), start, std::size_t(text.size()));
    return lines;
}

// How regular a table is: each field count's records, weighed by how much of a
// record of that count is delimiters ((fields - 1) / fields: none for records
// of one field), summed and divided by the number of counts. More records cut
// alike, into more fields, in fewer shapes, score higher.
double regularity(const QList<QStringList>& records) {
    std::map<int, int> counts;
    for (const QStringList& record : records)
        ++counts[int(record.size())];
    double sum = 0;
    for (const auto& [fields, many] : counts)
        sum += many * double(fields - 1) / fields;
    return counts.empty() ? 0 : sum / double(counts.size());
}

// Whether a cell is empty, or a number (with a decimal point or comma), a date
// or a time as the column profile reads them.
bool isTyped(const QString& cell) {
    if (cell.isEmpty())
        return true;
    // Each of them starts so.
    const QChar first = cell.front();
    if (!first.isDigit() && !QStringView(u"+-.,").contains(first))
        return false;
    const QByteArray bytes = cell.toUtf8();
    const std::string_view text(bytes.constData(), std::size_t(bytes.size()));
    constexpr NumberFormat kDecimalComma{DecimalSeparator::Comma, ThousandsSeparator::None};
    return readCell(text, NumberFormat{}).fits != 0 || readCell(text, kDecimalComma).fits != 0;
}

// How typed a table's cells look: the share that are empty or numbers, dates
// and times.
double typedShare(const QList<QStringList>& records) {
    int cells = 0, typed = 0;
    for (const QStringList& record : records) {
        for (const QString& cell : record) {
            ++cells;
            typed += isTyped(cell);
        }
    }
    return cells == 0 ? 0 : double(typed) / cells;
}

// The delimiter tried on text; fields, when known, is the count of fields that
// tells a stray quote from one that opens a field of several lines (see
// recordEnd).
Trial tryDelimiter(QByteArrayView text, TextEncoding encoding, QChar delimiter,
                   const QString& commentPrefix, int fields = 0) {
    Trial trial;
    trial.delimiter = QString(delimiter);
    trial.quoted = fieldsOpenWithQuotes(text, char(delimiter.unicode()));
    SplitRule rule = SplitRule::from(trial.delimiter, trial.quoted, commentPrefix, false, encoding);
    rule.fields = std::size_t(fields);
    std::vector<std::size_t> starts;
    QList<QStringList> all = readRecords(text, rule, encoding, kSampleRecords, &starts);
    QList<QStringList> filled;
    std::copy_if(all.begin(), all.end(), std::back_inserter(filled),
                 [](const QStringList& r) { return !TableStart::isBlank(r); });
    const int before = TableStart::recordsBefore(all, modeOf(filled).first);
    if (before > 0)
        trial.linesBefore = linesBefore(text, starts[std::size_t(before)]);
    for (qsizetype r = before; r < all.size(); ++r) {
        if (TableStart::isBlank(all[r]))
            trial.blankLines = true;
        else
            trial.records.append(std::move(all[r]));
    }
    const auto [mode, modeRecords] = modeOf(trial.records);
    trial.mode = mode;
    for (const QStringList& record : trial.records)
        trial.most = std::max(trial.most, int(record.size()));
    if (!trial.records.isEmpty())
        trial.consistency = double(modeRecords) / double(trial.records.size());
    // Only a table of more than one field a record has a score to compare.
    // Typed cells at most double it: a table of text cut alike everywhere
    // beats one cut raggedly whose pieces happen to be numbers.
    if (trial.mode > 1)
        trial.score = regularity(trial.records) * (1 + typedShare(trial.records));
    return trial;
}

// Better: a count above one, then the table more regular and typed, then the
// more consistent count, then the larger one.
bool better(const Trial& a, const Trial& b) {
    if ((a.mode > 1) != (b.mode > 1))
        return a.mode > 1;
    if (std::abs(a.score - b.score) > 1e-9 * std::max(a.score, b.score))
        return a.score > b.score;
    if (a.consistency != b.consistency)
        return a.consistency > b.consistency;
    return a.mode > b.mode;
}

// The words of a comment line that stands right above the first record, when
// there are as many as fields: the captions a file such as zone.tab gives its
// columns ("#code<TAB>coordinates<TAB>TZ<TAB>comments"). Split at the delimiter
// first, then at blanks, and told from the data as a header line is; empty
// otherwise.
QStringList captionsInComment(QByteArrayView text, TextEncoding encoding,
                              const QString& commentPrefix, const QString& delimiter,
                              const QList<QStringList>& records, int fields) {
    const QByteArray prefix = commentPrefix.toUtf8();
    QByteArrayView previous;
    for (qsizetype at = 0; at < text.size();) {
        qsizetype end = at;
        while (end < text.size() && text[end] != '\n' && text[end] != '\r')
            ++end;
        const QByteArrayView line = text.sliced(at, end - at);
        at = end + (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n' ? 2 : 1);
        if (!line.startsWith(prefix)) {
            if (line.trimmed().isEmpty()) {
                previous = {};
                continue;
            }
            if (previous.isEmpty())
                return {};
            const QString comment = decodeText(previous.sliced(prefix.size()), encoding);
            for (const QStringList& words :
                 {comment.split(delimiter),
                  comment.split(QRegularExpression(QStringLiteral("\\s+")))}) {
                QStringList captions;
                for (const QString& word : words) {
                    if (!word.trimmed().isEmpty())
                        captions.append(word.trimmed());
                }
                // Read as a first record, they must be told from the data as a
                // header is: a record commented out is no caption line.
                if (captions.size() == fields &&
                    TableStart::firstRecordIsHeader(QList<QStringList>{captions} + records))
                    return captions;
            }
            return {};
        }
        previous = line;
    }
    return {};
}

// UTF-16 text (with its byte-order mark) as UTF-8; other text as it is, without a
// UTF-8 byte-order mark.
QByteArray withoutByteOrderMark(QByteArrayView sample, TextEncoding* encoding) {
    const ByteOrderMark mark = byteOrderMarkOf(sample);
    const QByteArrayView text = sample.sliced(byteOrderMarkSize(mark));
    if (!isUtf16(mark))
        return text.toByteArray();
    QStringDecoder decoder(mark == ByteOrderMark::Utf16Le ? QStringDecoder::Utf16LE
                                                          : QStringDecoder::Utf16BE);
    *encoding = TextEncoding::Utf8;
    return QString(decoder(text)).toUtf8();
}

// The decimal mark of the records' numbers: the comma when more cells are
// numbers with a decimal comma (12,5) than with a decimal point (12.5). Only
// where the comma does not delimit fields; the header's captions do not count.
DecimalSeparator guessedDecimal(const QList<QStringList>& records, bool headerLine) {
    constexpr NumberFormat kDecimalComma{DecimalSeparator::Comma, ThousandsSeparator::None};
    int commas = 0, points = 0;
    for (qsizetype r = headerLine ? 1 : 0; r < records.size(); ++r) {
        for (const QString& cell : records[r]) {
            if (cell.contains(u',') && isNumber(cell, nullptr, kDecimalComma))
                ++commas;
            else if (cell.contains(u'.') && isNumber(cell))
                ++points;
        }
    }
    return commas > points ? DecimalSeparator::Comma : DecimalSeparator::Point;
}

// The best trial; where the comma ties with another delimiter whose fields are
// numbers with a decimal comma ("nuts;12,5"), the comma is their decimal mark.
Trial bestOf(std::vector<Trial> trials) {
    std::size_t best = 0;
    for (std::size_t i = 1; i < trials.size(); ++i) {
        if (better(trials[i], trials[best]))
            best = i;
    }
    const auto tiesWithComma = [&](const Trial& t) {
        return t.mode > 1 && t.mode == trials[best].mode &&
               t.consistency == trials[best].consistency &&
               guessedDecimal(t.records, false) == DecimalSeparator::Comma;
    };
    if (trials[best].delimiter == u",") {
        const auto other = std::find_if(trials.begin(), trials.end(), tiesWithComma);
        if (other != trials.end())
            return std::move(*other);
    }
    return std::move(trials[best]);
}

} // namespace

Guess guessFromText(QByteArrayView sample, TextEncoding encoding) {
    const QByteArray text = withoutByteOrderMark(sample, &encoding);
    const QString commentPrefix = commentPrefixOf(text);
    std::vector<Trial> trials;
    for (const char16_t candidate : kCandidates)
        trials.push_back(tryDelimiter(text, encoding, QChar(candidate), commentPrefix));
    Trial best = bestOf(std::move(trials));
    // Read again as the type would have it: a stray quote then no longer joins
    // lines into one record, which would count its fields many times.
    if (best.quoted && best.mode > 1)
        best = tryDelimiter(text, encoding, best.delimiter[0], commentPrefix, best.mode);
    Guess guess;
    TypeStore::TypeDescription& d = guess.description;
    d.numberOfColumns = best.most;
    d.commentPrefix = commentPrefix;
    if (best.mode > 1) {
        d.delimiter = best.delimiter;
        d.quoted = best.quoted;
        d.skipLines = best.linesBefore;
        d.blankLinesAreRecords = !best.blankLines;
        const int headerLines = TableStart::headerLines(best.records);
        d.headerLine = headerLines > 0;
        d.headerLines = std::max(1, headerLines);
        if (d.delimiter != u",")
            d.numbers.decimal =
                guessedDecimal(best.records.mid(std::max(0, headerLines - 1)), d.headerLine);
        if (d.headerLine)
            guess.captions = best.records[headerLines - 1];
        else if (!commentPrefix.isEmpty())
            guess.captions = captionsInComment(text, encoding, commentPrefix, d.delimiter,
                                               best.records, d.numberOfColumns);
    }
    return guess;
}

Guess guessFromFile(const QString& path) {
    // Only plain files: a pipe or a device could block.
    if (QFileInfo(path).isDir() || (QFileInfo::exists(path) && !QFileInfo(path).isFile()))
        throw PlatformError::cannotOpen(path, QStringLiteral("Not a regular file"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw PlatformError::cannotOpen(path, file.errorString());
    QByteArray sample = file.read(kSampleBytes);
    if (file.error() != QFileDevice::NoError)
        throw PlatformError::cannotOpen(path, file.errorString());
    // Only whole lines: a line cut short would count fewer fields.
    if (!file.atEnd()) {
        qsizetype cut = std::max(sample.lastIndexOf('\n'), sample.lastIndexOf('\r')) + 1;
        // In UTF-16 LE the break's second byte follows it.
        if (byteOrderMarkOf(sample) == ByteOrderMark::Utf16Le)
            ++cut;
        if (cut > 1)
            sample.truncate(cut);
    }
    return guessFromText(sample, detectEncoding(sample));
}

} // namespace TypeGuess
