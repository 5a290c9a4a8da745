#pragma once

#include <algorithm>
#include <array>
#include <optional>
#include <QString>
#include <QStringList>
#include <QStringView>

// Cutting one line into its delimited fields. Field k runs from the end of the
// (k-1)-th delimiter to the k-th; the delimiter is searched for as a whole string
// and after a match exactly one character of it is skipped. A line without the
// delimiter has no fields at all; a field past the last one is empty.

constexpr int kSlotCount = 27;
using RecordSlots = std::array<QString, kSlotCount>;

// Field n of line, or nothing (no delimiter in the line, or n < 1).
std::optional<QString> fieldOf(QStringView line, int n, QStringView delimiter);

// Slot 1 always, slot k (2..27) when count >= k, from field(line, k).
template <class FieldOf>
void fillRecord(QStringView line, int count, FieldOf&& field, RecordSlots& record) {
    record[0] = field(line, 1).value_or(QString());
    for (int k = 2; k <= kSlotCount; ++k) {
        if (count > k - 1)
            record[std::size_t(k - 1)] = field(line, k).value_or(QString());
    }
}

// The longest field(line, n) over lines, at least captionLength.
template <class FieldOf>
int widestOver(const QStringList& lines, int n, FieldOf&& field, int captionLength) {
    qsizetype widest = 0;
    for (const QString& line : lines) {
        if (const auto value = field(line, n))
            widest = std::max(widest, value->size());
    }
    return int(std::max<qsizetype>(widest, captionLength));
}

// Slot 1 always, slot k (2..27) when count >= k; a field that is nothing becomes
// the empty string, and slots beyond count are left as they were.
void splitRecordInto(QStringView line, int count, QStringView delimiter, RecordSlots& record);

// The longest field n over lines, untrimmed, at least captionLength. A line
// without fields counts 0.
int widestFieldLengthOf(const QStringList& lines, int n, QStringView delimiter, int captionLength);

// Pixels for a column whose widest entry has the given number of characters.
constexpr int columnWidthForLength(int characters) {
    return characters > 20 ? 5 * characters : 7 * characters;
}
