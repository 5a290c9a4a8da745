#pragma once

// Messy variants of one clean table, each carrying one pollution (a stray
// quote, a row cut at another delimiter, lines around the table, another
// delimiter or record end), with the type that describes each rightly and the
// records it should show; and a score of what a loaded file shows against
// them. The pollution test and the benchmark share it.

#include "core/types/TypeStore.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

namespace Pollution {

// The clean table: a header of captions, then records of a dozen columns
// (dates, times, integers, prices, short and long text, text holding commas and
// line breaks).
QStringList cleanHeader();
QList<QStringList> cleanRecords();

struct Variant {
    QString kind;     // what was done to the table, the same for all its positions
    QString position; // where (row and column), empty where it is the whole file
    QByteArray bytes;
    TypeStore::TypeDescription type; // the description that fits it
    QList<QStringList> expected;     // the records a grid should show
    // Indices into expected of records the pollution stands in: they may show
    // wrong or not at all.
    std::vector<int> polluted;
    // Rows beyond those that may show though they are no record (a second
    // table's header).
    int strayRows = 0;
};

// Every variant, kind by kind.
std::vector<Variant> variants();

// The records a grid shows of the file at path split as type says (as the main
// window loads it), each cut into type.numberOfColumns cells. Throws
// PlatformError when the file cannot be loaded.
QList<QStringList> shownRecords(const QString& path, const TypeStore::TypeDescription& type);

// Matches between what was shown and what was expected: each shown record is
// paired with the unpaired expected one it shares most cells with (same
// column, same text). Empty cells count nowhere.
struct Score {
    int shownRecords = 0, expectedRecords = 0, rightRecords = 0;
    int shownCells = 0, expectedCells = 0, rightCells = 0;

    double recordPrecision() const { return ratio(rightRecords, shownRecords); }
    double recordRecall() const { return ratio(rightRecords, expectedRecords); }
    double cellPrecision() const { return ratio(rightCells, shownCells); }
    double cellRecall() const { return ratio(rightCells, expectedCells); }
    double recordF1() const { return f1(recordPrecision(), recordRecall()); }
    double cellF1() const { return f1(cellPrecision(), cellRecall()); }

private:
    // Nothing shown of nothing expected is all right.
    static double ratio(int right, int all) { return all == 0 ? 1.0 : double(right) / all; }
    static double f1(double p, double r) { return p + r == 0 ? 0.0 : 2 * p * r / (p + r); }
};
Score score(const QList<QStringList>& shown, const QList<QStringList>& expected);

// Whether every expected record but the polluted ones is shown, in order, and
// no more rows than those and the stray rows show besides; what is wrong is
// written to why.
bool unpollutedRecordsRight(const QList<QStringList>& shown, const Variant& variant, QString* why);

} // namespace Pollution
