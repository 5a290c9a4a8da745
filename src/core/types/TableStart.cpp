#include "core/types/TableStart.h"

#include <algorithm>
#include <QSet>

namespace TableStart {

namespace {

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

// The most records before a table.
constexpr int kMostRecordsBefore = 10;

// A field of text over a column of numbers (a few other values among them,
// as a second table's captions or a note): +1; a number over one: -1; 0 where
// the column below holds other values more often, or the field is empty.
int voteOverNumbers(const QString& top, const QList<QStringList>& below, int column) {
    if (top.isEmpty())
        return 0;
    int numbers = 0, others = 0;
    for (const QStringList& record : below) {
        if (column < record.size() && !record[column].isEmpty())
            ++(looksNumeric(record[column]) ? numbers : others);
    }
    constexpr int kNumbersForOther = 8;
    if (numbers == 0 || others * kNumbersForOther > numbers)
        return 0;
    return looksNumeric(top) ? -1 : 1;
}

// Whether record holds text, and no number, over columns of numbers.
bool textOverNumbers(const QStringList& record, const QList<QStringList>& below) {
    bool text = false;
    for (int c = 0; c < record.size(); ++c) {
        const int vote = voteOverNumbers(record[c], below, c);
        if (vote < 0)
            return false;
        text = text || vote > 0;
    }
    return text;
}

// Distinct words without digits, at least three: two words alone ("a|b") are
// as often a record.
constexpr int kFewestLoneCaptions = 3;
bool looksLikeCaptions(const QStringList& record) {
    const QSet<QString> distinct(record.begin(), record.end());
    return record.size() >= kFewestLoneCaptions && distinct.size() == record.size() &&
           std::none_of(record.begin(), record.end(),
                        [](const QString& f) { return f.isEmpty() || holdsDigit(f); });
}

} // namespace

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

bool isBlank(const QStringList& record) {
    return record.size() == 1 && record.front().isEmpty();
}

int recordsBefore(const QList<QStringList>& records, int fields) {
    int before = 0;
    const int few = int(std::min<qsizetype>(kMostRecordsBefore, records.size() - 1));
    for (int r = 0; r < few; ++r) {
        if (records[r].size() >= fields)
            break;
        if (isBlank(records[r]) || (records[r].size() == 1 && fields >= 3))
            before = r + 1;
    }
    return before;
}

int headerLines(const QList<QStringList>& records) {
    if (records.size() == 1)
        return looksLikeCaptions(records.front()) ? 1 : 0;
    // The data: past the most header lines there can be, one record at least.
    const QList<QStringList> below =
        records.mid(std::min<qsizetype>(kMostHeaderLines, records.size() - 1));
    if (records.size() < 2 ||
        !(firstRecordIsHeader(records) || textOverNumbers(records.front(), below)))
        return 0;
    int lines = 1;
    while (lines < kMostHeaderLines && lines + 1 < records.size() &&
           textOverNumbers(records[lines], below))
        ++lines;
    return lines;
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

} // namespace TableStart
