#pragma once

// Where the table of a sampled file begins: the lines before it (a title, a
// date, a blank line) and its header lines, told from the records a delimiter
// cuts from the sample by how their fields look against the data below.

#include <QList>
#include <QString>
#include <QStringList>

namespace TableStart {

// The most header lines told.
inline constexpr int kMostHeaderLines = 3;

// Digits with the punctuation of numbers, dates, times and versions.
bool looksNumeric(const QString& value);

// Whether a record is a blank line: one empty field.
bool isBlank(const QStringList& record);

// How many of the first records (blank ones among them) stand before the
// table whose records have fields fields: up to the last blank line, or the
// last line without the delimiter where the table has three fields or more,
// among the first few records, while none of those has the table's fields.
int recordsBefore(const QList<QStringList>& records, int fields);

// How many of the first records (no blank ones) are header lines: the first
// when it reads as captions over the records below, and after it each that
// holds text, and no number, over columns of numbers, dates or times. A
// single record is a header line when its fields are three or more distinct
// words without digits.
int headerLines(const QList<QStringList>& records);

// Whether the first record reads as captions over the ones below it.
bool firstRecordIsHeader(const QList<QStringList>& records);

} // namespace TableStart
