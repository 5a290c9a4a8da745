#include "core/types/TypeGuess.h"

#include "core/rows/NumberFormat.h"
#include "core/split/Quoting.h"
#include "core/split/SplitRule.h"
#include "platform/PlatformError.h"

#include <algorithm>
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
    QList<QStringList> records; // blank lines left out
    int mode = 0;               // the field count most records have
    double consistency = 0;     // the share of records with that count
    int most = 0;               // the most fields of any record
};

bool isBlank(const QStringList& record) {
    return record.size() == 1 && record.front().isEmpty();
}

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

Trial tryDelimiter(QByteArrayView text, TextEncoding encoding, QChar delimiter,
                   const QString& commentPrefix) {
    Trial trial;
    trial.delimiter = QString(delimiter);
    trial.quoted = fieldsOpenWithQuotes(text, char(delimiter.unicode()));
    const SplitRule rule =
        SplitRule::from(trial.delimiter, trial.quoted, commentPrefix, false, encoding);
    for (QStringList& record : readRecords(text, rule, encoding, kSampleRecords)) {
        if (!isBlank(record))
            trial.records.append(std::move(record));
    }
    std::map<int, int> counts;
    for (const QStringList& record : trial.records) {
        ++counts[int(record.size())];
        trial.most = std::max(trial.most, int(record.size()));
    }
    int modeRecords = 0;
    for (const auto& [count, records] : counts) {
        if (records >= modeRecords) {
            trial.mode = count;
            modeRecords = records;
        }
    }
    if (!trial.records.isEmpty())
        trial.consistency = double(modeRecords) / double(trial.records.size());
    return trial;
}

// Better: a count above one, then the more consistent count, then the larger one.
bool better(const Trial& a, const Trial& b) {
    if ((a.mode > 1) != (b.mode > 1))
        return a.mode > 1;
    if (a.consistency != b.consistency)
        return a.consistency > b.consistency;
    return a.mode > b.mode;
}

// Digits with the punctuation of numbers, dates, times and versions.
bool looksNumeric(const QString& value) {
    bool digit = false;
    for (const QChar c : value) {
        if (c.isDigit())
            digit = true;
        else if (!QStringView(u"+-.,:/ ").contains(c))
            return false;
    }
    return digit;
}

// What a column says about its first value being a caption: +1 when the value
// differs in kind from all the values below it (text over numbers, or another
// length over several values of one length), -1 when it is of their kind, 0 when the
// column cannot tell.
int headerVote(const QList<QStringList>& records, int column) {
    const QString& top = records.front()[column];
    if (top.isEmpty())
        return 0;
    bool allNumeric = true;
    qsizetype length = -1;
    bool oneLength = true;
    int values = 0;
    for (qsizetype r = 1; r < records.size(); ++r) {
        if (column >= records[r].size() || records[r][column].isEmpty())
            continue;
        const QString& value = records[r][column];
        ++values;
        allNumeric = allNumeric && looksNumeric(value);
        if (length >= 0 && value.size() != length)
            oneLength = false;
        length = value.size();
    }
    if (values == 0)
        return 0;
    if (allNumeric)
        return looksNumeric(top) ? -1 : 1;
    // One value alone says little about the length of the others.
    if (oneLength && values > 1)
        return top.size() == length ? -1 : 1;
    return 0;
}

// Whether value stands in column below the first record (in any case).
bool occursBelow(const QList<QStringList>& records, int column, const QString& value) {
    for (qsizetype r = 1; r < records.size(); ++r) {
        if (column < records[r].size() &&
            records[r][column].compare(value, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Whether column below the first record holds a few values over and over: at
// least kFewestRepeatedValues values, each coming twice on average.
constexpr int kFewestRepeatedValues = 4;
bool repeatsBelow(const QList<QStringList>& records, int column) {
    QSet<QString> distinct;
    int values = 0;
    for (qsizetype r = 1; r < records.size(); ++r) {
        if (column >= records[r].size() || records[r][column].isEmpty())
            continue;
        ++values;
        distinct.insert(records[r][column].toCaseFolded());
    }
    return values >= kFewestRepeatedValues && 2 * distinct.size() <= values;
}

bool holdsDigit(const QString& value) {
    return std::any_of(value.begin(), value.end(), [](QChar c) { return c.isDigit(); });
}

// When no column tells by the kind of its values (text over text): the first
// record is captions when its fields are distinct words without digits, none
// of them again in its column below, over a column below that holds a few
// values over and over, which the caption then breaks. A file of all-distinct
// texts cannot tell, and is taken as data; so is a first record with digits
// (codes, ranges), which data has far more often than captions.
bool textCaptionsOverText(const QList<QStringList>& records) {
    const QStringList& top = records.front();
    QSet<QString> distinct;
    bool repeats = false;
    for (int c = 0; c < top.size(); ++c) {
        if (top[c].isEmpty() || holdsDigit(top[c]) || occursBelow(records, c, top[c]))
            return false;
        distinct.insert(top[c].toCaseFolded());
        repeats = repeats || repeatsBelow(records, c);
    }
    return repeats && distinct.size() == top.size();
}

bool firstRecordIsHeader(const QList<QStringList>& records) {
    if (records.size() < 2 || records.front().size() < 2)
        return false;
    int votes = 0;
    bool told = false;
    for (int c = 0; c < records.front().size(); ++c) {
        const int vote = headerVote(records, c);
        votes += vote;
        told = told || vote != 0;
    }
    return told ? votes > 0 : textCaptionsOverText(records);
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
                    firstRecordIsHeader(QList<QStringList>{captions} + records))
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
    Guess guess;
    TypeStore::TypeDescription& d = guess.description;
    d.numberOfColumns = best.most;
    d.commentPrefix = commentPrefix;
    if (best.mode > 1) {
        d.delimiter = best.delimiter;
        d.quoted = best.quoted;
        d.headerLine = firstRecordIsHeader(best.records);
        if (d.delimiter != u",")
            d.numbers.decimal = guessedDecimal(best.records, d.headerLine);
        if (d.headerLine)
            guess.captions = best.records.front();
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
