/*
 * Checks that RowOrder gives back the records pushed into it, whatever their spacing. The test
 * data is built around the limits of its storage, with gaps wide enough to change how records are
 * kept and orders that run backwards. Orders are filled by push, or joined by append, and then
 * read row by row against a plain vector.
 */
#include "core/rows/RowOrder.h"

#include <QTest>
#include <random>
#include <vector>

// Allows whole record lists as columns of the test tables.
Q_DECLARE_METATYPE(std::vector<std::size_t>)

namespace {

// Records in file order, close together but for one gap of gap records after
// row gapAt (none when gapAt is past the end).
std::vector<std::size_t> ascending(std::size_t rows, std::size_t gapAt, std::size_t gap) {
    std::vector<std::size_t> records;
    std::size_t record = 3;
    for (std::size_t row = 0; row < rows; ++row) {
        // Steps run from 1 to 5, so the records start 4, 6, 9, 13, 18 and never repeat or go back.
        // A group of 32 spans about a hundred records unless the gap falls in it.
        record += 1 + row % 5 + (row == gapAt ? gap : 0);
        records.push_back(record);
    }
    return records;
}

std::vector<std::size_t> shuffled(std::size_t rows) {
    std::vector<std::size_t> records(rows);
    for (std::size_t row = 0; row < rows; ++row)
        records[row] = row * 7;
    // Multiples of 7 in an order fixed by the seed: the records are distinct but mostly far from
    // their neighbours.
    std::shuffle(records.begin(), records.end(), std::mt19937(5));
    return records;
}

// The sizes are compared first because a failure there returns, before the loop could read rows
// the order lacks. The return leaves only this helper, so a caller would go on; both callers have
// no further reading of rows to do.
void compare(const RowOrder& order, const std::vector<std::size_t>& expected) {
    QCOMPARE(order.size(), expected.size());
    for (std::size_t row = 0; row < expected.size(); ++row) {
        if (order[row] != expected[row])
            QFAIL(qPrintable(QStringLiteral("row %1: record %2, not %3")
                                 .arg(row)
                                 .arg(order[row])
                                 .arg(expected[row])));
    }
}

} // namespace

class TestRowOrder : public QObject {
    Q_OBJECT

private slots:
    void keepsEveryRecord_data() {
        QTest::addColumn<std::vector<std::size_t>>("records");
        // Chunks hold 65,536 rows and groups 32; a record more than 65,535 past
        // its group's first makes every record take 32 bits.
        const std::size_t rows = 200'000;
        QTest::newRow("file order, close") << ascending(rows, rows, 0);
        // The group begins at row 100,000, so its first ten rows are close and the rest lie more
        // than 65,535 past the first.
        QTest::newRow("gap mid group") << ascending(rows, 100'010, 70'000);
        QTest::newRow("gap before a chunk") << ascending(rows, 65'535, 70'000);
        QTest::newRow("gap at a group's start") << ascending(rows, 127, 1'000'000);
        QTest::newRow("sorted another way") << shuffled(rows);
        // A step back from 9 to 8, then a jump and a return to 0, in a list shorter than one
        // group.
        QTest::newRow("back by one") << std::vector<std::size_t>{5, 9, 8, 100'000, 0};
    }
    void keepsEveryRecord() {
        QFETCH(std::vector<std::size_t>, records);
        RowOrder order(10'000'000);
        for (const std::size_t record : records)
            order.push(record);
        compare(order, records);
    }

    void appendingKeepsBothParts_data() {
        QTest::addColumn<std::vector<std::size_t>>("first");
        QTest::addColumn<std::vector<std::size_t>>("second");
        // The gap is at row 250,000, so a part is wide only if it contains that row.
        const std::vector<std::size_t> all = ascending(300'000, 250'000, 90'000);
        const auto part = [&all](std::size_t from, std::size_t to) {
            return std::vector<std::size_t>(all.begin() + std::ptrdiff_t(from),
                                            all.begin() + std::ptrdiff_t(to));
        };
        // The cut at 100,001 is a multiple of neither 32 nor 65,536, so the second part's groups
        // do not line up with the first's.
        QTest::newRow("compact, compact") << part(0, 100'001) << part(100'001, 200'000);
        QTest::newRow("compact, then a gap") << part(0, 130'000) << part(130'000, 300'000);
        QTest::newRow("32-bit, compact") << part(200'000, 300'000) << part(0, 1000);
        QTest::newRow("empty, compact") << std::vector<std::size_t>{} << part(0, 70'000);
    }
    void appendingKeepsBothParts() {
        QFETCH(std::vector<std::size_t>, first);
        QFETCH(std::vector<std::size_t>, second);
        RowOrder order(10'000'000), other(10'000'000);
        for (const std::size_t record : first)
            order.push(record);
        for (const std::size_t record : second)
            other.push(record);
        order.append(std::move(other));
        std::vector<std::size_t> expected = first;
        expected.insert(expected.end(), second.begin(), second.end());
        compare(order, expected);
        // Appending empties the order it takes from.
        QCOMPARE(other.size(), std::size_t(0));
    }
};

QTEST_GUILESS_MAIN(TestRowOrder)
#include "tst_roworder.moc"
