/*
 * Checks profileColumns against a slow second computation of the same figures. fixture builds a
 * CSV whose cells are drawn from kPools, loadDataFile reads it back, and referenceProfile works
 * out one column's figures cell by cell, with plainValue turning text into numbers. The main test
 * compares the two profiles field by field, over all rows and over a filtered third of them. Two
 * further tests cover a million-row file whose distinct values are estimated, and work cancelled
 * before it starts.
 */
#include "core/load/DataFileLoader.h"
#include "core/profile/ColumnProfile.h"
#include "core/rows/RowOrder.h"
#include "core/rows/RowSort.h"
#include "core/work/LoadProgress.h"
#include "TestEnvironment.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <QDateTime>
#include <QRegularExpression>
#include <QTest>
#include <random>

namespace {

// Each column's cells are drawn from its pool: every kind, with cells that do
// not fit it, empty cells, non-ASCII text and values differing only in case.
const QList<QStringList> kPools = {
    {"12", "-3", "+7", "0", "", "12", "x", "-40", "1000000"},
    {"1.5", "-0.25", "+.5", "3", "1.5", "", "-7.125", "n/a", "2"},
    {"2024-03-31", "2023-12-01T10:00:00", "2024-02-29", "", "1999-01-01 23:59:59",
     "2024-03-31T12:00:00Z", "soon"},
    {"31/03/2024", "01.02.2023", "15-11-2022 08:30", "01/02/2024", "", "29/02/2024", "?"},
    {"03/31/2024", "12/25/2023", "01/02/2024", "11/15/2022", "", "02/29/2024"},
    {"Äpfel", "äpfel", "apple", "Apple", "Zebra", "ßtraße", "日本", "", "12", "zebra", "Ölfeld"},
    {"08:30", "23:59:59", "00:00", "12:15:30", "", "noon"},
};
// A pool's index is also its column's number in the file; the table in matchesThePlainWay_data
// relies on that order.
const int kColumns = int(kPools.size());

// The fixed seed gives the same draws on each run, so a failure can be repeated. Repeats in a pool
// act as weights: "12" stands twice among the nine integer entries and is drawn about twice as
// often as "-3".
QByteArray fixture(int lines) {
    std::mt19937 random(5);
    QByteArray bytes;
    for (int i = 0; i < lines; ++i) {
        QStringList cells;
        for (const QStringList& pool : kPools)
            cells << pool[int(random() % pool.size())];
        // Joining without quoting works because no pool entry holds a comma, a quote or a line
        // break.
        bytes += cells.join(u',').toUtf8() + '\n';
    }
    return bytes;
}

// A cell's value as kind, read the plain way; nothing when it is not of the kind.
std::optional<double> plainValue(const QString& cell, CellKind kind) {
    static const QRegularExpression integer(QStringLiteral("^[+-]?\\d+$"));
    static const QRegularExpression decimal(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"));
    const auto seconds = [&](const QStringList& formats) -> std::optional<double> {
        for (const QString& format : formats) {
            QDateTime time = QDateTime::fromString(cell, format);
            if (time.isValid()) {
                // fromString yields local time. Relabelling it as UTC keeps the written date and
                // clock time, so the seconds do not shift with the machine's time zone.
                time.setTimeSpec(Qt::UTC);
                return double(time.toSecsSinceEpoch());
            }
        }
        return std::nullopt;
    };
    switch (kind) {
    case CellKind::Integer:
        return integer.match(cell).hasMatch() ? std::optional(cell.toDouble()) : std::nullopt;
    case CellKind::Decimal:
        return decimal.match(cell).hasMatch() ? std::optional(cell.toDouble()) : std::nullopt;
    case CellKind::IsoDate:
        // A trailing Z is dropped and the rest read again, because times without a Z are taken as
        // UTC too.
        if (cell.endsWith(u'Z'))
            return plainValue(cell.chopped(1), kind);
        return seconds({"yyyy-MM-dd", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd HH:mm:ss"});
    case CellKind::DayMonthDate:
        return seconds({"dd/MM/yyyy", "dd.MM.yyyy", "dd-MM-yyyy HH:mm"});
    case CellKind::MonthDayDate:
        return seconds({"MM/dd/yyyy"});
    case CellKind::Time: {
        // The number of colons picks the format: "08:30" has one and gives 8 * 3600 + 30 * 60 =
        // 30600 seconds, while "noon" has none, is tried as HH:mm:ss and gives nothing.
        const QTime time = QTime::fromString(cell, cell.count(u':') == 1 ? "HH:mm" : "HH:mm:ss");
        return time.isValid() ? std::optional(time.msecsSinceStartOfDay() / 1000.0) : std::nullopt;
    }
    case CellKind::Text:
        break;
    }
    return std::nullopt;
}

// The profile of column computed the plain way, from each row's cells.
ColumnProfile referenceProfile(const DataFile& file, const std::vector<std::size_t>& records,
                               int column, CellKind kind) {
    // Needs at least one cell that is not empty and, for kinds other than Text, at least one that
    // fits, because front() and back() are taken below.
    ColumnProfile reference;
    reference.kind = kind;
    std::map<QString, std::uint64_t> counts;
    std::vector<std::pair<double, QString>> values;
    QStringList texts;
    for (const std::size_t record : records) {
        const QString cell = file.cells(record, kColumns)[column];
        ++reference.cells;
        if (cell.isEmpty()) {
            ++reference.empty;
            continue;
        }
        // Keyed by exact text, so "Apple" and "apple" stay two values. Misfits are counted here
        // too, before the kind is looked at.
        ++counts[cell];
        texts << cell;
        if (const std::optional<double> value = plainValue(cell, kind))
            values.emplace_back(*value, cell);
        else if (kind != CellKind::Text)
            ++reference.misfits;
    }
    reference.distinct = counts.size();
    if (kind == CellKind::Text) {
        const QCollator collator = sortCollator();
        std::stable_sort(texts.begin(), texts.end(), [&](const QString& a, const QString& b) {
            // Strings the collator ranks equal fall back to code unit order, so the smallest and
            // greatest text do not depend on the order of the rows.
            const int order = collator.compare(a, b);
            return order != 0 ? order < 0 : a < b;
        });
        reference.minimum = texts.front();
        reference.maximum = texts.back();
    } else {
        std::stable_sort(values.begin(), values.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        reference.minimumValue = values.front().first;
        reference.maximumValue = values.back().first;
        // Quartiles are values that occur, at positions rounded down, without interpolation: for n
        // = 10 they are the sorted values at 9 / 4 = 2, 9 / 2 = 4 and 27 / 4 = 6, counted from 0.
        const std::size_t n = values.size();
        reference.quartiles = std::array{values[(n - 1) / 4].first, values[(n - 1) / 2].first,
                                         values[3 * (n - 1) / 4].first};
        double sum = 0;
        for (const auto& [value, text] : values)
            sum += value;
        reference.mean = sum / double(n);
        // The bin edges come from histogramBins itself; the counts are what is worked out
        // independently here.
        reference.histogram = histogramBins(values.front().first, values.back().first, kind);
        for (HistogramBin& bin : reference.histogram) {
            // Bins are half open, so a value on an inner edge belongs to the bin that starts
            // there. The last bin has no upper limit, or the maximum could be left out.
            bin.count = std::uint64_t(std::count_if(values.begin(), values.end(), [&](auto& v) {
                return v.first >= bin.from &&
                       (v.first < bin.to || &bin == &reference.histogram.back());
            }));
        }
    }
    for (const auto& [value, count] : counts)
        reference.all.push_back({value, count});
    std::stable_sort(
        reference.all.begin(), reference.all.end(), [](const ValueCount& a, const ValueCount& b) {
            // The most frequent come first; ties are settled by UTF-8 bytes, so the expected list
            // has one fixed order.
            return a.count != b.count ? a.count > b.count : a.value.toUtf8() < b.value.toUtf8();
        });
    // The min keeps the copy within the list when a column has fewer than 20 distinct values, as
    // each pool here does.
    reference.top.assign(reference.all.begin(),
                         reference.all.begin() + std::min<std::size_t>(20, reference.all.size()));
    return reference;
}

// The sizes are compared first because a failed QCOMPARE returns from this helper, which keeps the
// loop from indexing past the shorter list.
void compareCounts(const std::vector<ValueCount>& got, const std::vector<ValueCount>& expected) {
    QCOMPARE(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        QCOMPARE(got[i].value, expected[i].value);
        QCOMPARE(got[i].count, expected[i].count);
    }
}

} // namespace

// Qt Test runs a slot ending in _data before the test it is named after, to fill a table, and then
// runs that test once per row.
class ColumnProfileTest : public QObject {
    Q_OBJECT
private slots:
    void matchesThePlainWay_data();
    void matchesThePlainWay();
    void estimatesManyDistinctValues();
    void stopsWhenCancelled();
};

void ColumnProfileTest::matchesThePlainWay_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("filtered");
    // Must follow the order of kPools, since c picks the name and kind here and the column in the
    // file. Seven columns, each plain and filtered, make 14 rows.
    const QList<std::pair<const char*, CellKind>> columns = {
        {"integers", CellKind::Integer},
        {"decimals", CellKind::Decimal},
        {"ISO dates", CellKind::IsoDate},
        {"day first", CellKind::DayMonthDate},
        {"month first", CellKind::MonthDayDate},
        {"text", CellKind::Text},
        {"times", CellKind::Time}};
    for (int c = 0; c < kColumns; ++c) {
        for (const bool filtered : {false, true}) {
            QTest::addRow("%s%s", columns[c].first, filtered ? ", filtered" : "")
                << c << int(columns[c].second) << filtered;
        }
    }
}

// Every figure of every column, profiled in one pass, equals the plain
// computation's; filtered, only the rows shown count.
void ColumnProfileTest::matchesThePlainWay() {
    QFETCH(int, column);
    QFETCH(int, kind);
    QFETCH(bool, filtered);
    TestEnvironment env;
    const auto file = loadDataFile(
        LoadRequest(env.writeFile("kinds.csv", fixture(9000)), QStringLiteral(","), kColumns));
    std::vector<std::size_t> records;
    RowOrder shown(file->lineCount());
    for (std::size_t r = 0; r < file->lineCount(); r += filtered ? 3 : 1) {
        records.push_back(r);
        shown.push(r);
    }
    std::vector<int> every(static_cast<std::size_t>(kColumns));
    std::iota(every.begin(), every.end(), 0);
    const ProfiledRows rows =
        filtered ? ProfiledRows{&shown, 0} : ProfiledRows{nullptr, file->lineCount()};
    const auto profiles = profileColumns(*file, kColumns, every, rows);
    QVERIFY(profiles);
    QCOMPARE(int(profiles->size()), kColumns);
    const ColumnProfile& got = (*profiles)[std::size_t(column)];
    const ColumnProfile expected = referenceProfile(*file, records, column, CellKind(kind));
    QCOMPARE(got.column, column);
    // The kind is not among the arguments of profileColumns, so this also checks how it is found
    // in spite of the cells that do not fit.
    QCOMPARE(got.kind, expected.kind);
    QCOMPARE(got.cells, expected.cells);
    QCOMPARE(got.empty, expected.empty);
    QCOMPARE(got.misfits, expected.misfits);
    QCOMPARE(got.distinct, expected.distinct);
    QVERIFY(!got.distinctEstimated);
    QVERIFY(got.countsExact);
    compareCounts(got.top, expected.top);
    compareCounts(got.all, expected.all);
    if (expected.kind == CellKind::Text) {
        QCOMPARE(got.minimum, expected.minimum);
        QCOMPARE(got.maximum, expected.maximum);
        QVERIFY(!got.quartiles);
        return;
    }
    QCOMPARE(got.minimumValue, expected.minimumValue);
    QCOMPARE(got.maximumValue, expected.maximumValue);
    // The minimum is kept as cell text, so it is read back and compared by value, whatever its
    // spelling.
    QCOMPARE(plainValue(got.minimum, expected.kind), std::optional(expected.minimumValue));
    QVERIFY(got.quartiles);
    QCOMPARE(*got.quartiles, *expected.quartiles);
    // The reference holds a mean for dates and times too, so whether there should be one is judged
    // by the kind.
    QCOMPARE(got.mean.has_value(), isNumberKind(expected.kind));
    // A sum of doubles depends on the order of adding, and the reference adds sorted values, hence
    // the tolerance: relative for large means, an absolute 1e-9 for those below 1.
    if (got.mean)
        QVERIFY(std::abs(*got.mean - *expected.mean) <
                1e-9 * std::max(1.0, std::abs(*expected.mean)));
    QCOMPARE(got.histogram.size(), expected.histogram.size());
    // With fewer than two bins the comparison of counts below would prove next to nothing.
    QVERIFY(got.histogram.size() > 1);
    for (std::size_t b = 0; b < got.histogram.size(); ++b)
        QCOMPARE(got.histogram[b].count, expected.histogram[b].count);
}

// Past the budget the distinct values are estimated within three standard
// errors; the cell counts and the range stay exact.
void ColumnProfileTest::estimatesManyDistinctValues() {
    TestEnvironment env;
    constexpr int kLines = 1'000'000;
    QByteArray bytes;
    bytes.reserve(kLines * 10);
    double sum = 0, greatest = 0;
    // The modulus is prime and larger than both the multiplier and i, so different i give
    // different values. The largest product, about 2.7e15, fits in 64 bits, and i = 0 gives the
    // minimum of 0 checked below.
    for (int i = 0; i < kLines; ++i) {
        // Every hundredth value is the same, the most frequent by far.
        const std::uint64_t value = i % 100 == 1 ? 7 : std::uint64_t(i) * 2654435761u % 4294967291u;
        sum += double(value);
        greatest = std::max(greatest, double(value));
        bytes += QByteArray::number(value) + ",v\n";
    }
    const auto file =
        loadDataFile(LoadRequest(env.writeFile("many.csv", bytes), QStringLiteral(","), 2));
    // The last argument sets the budget to 1 << 20 = 1,048,576, which this many distinct values
    // must exceed for the estimate to set in.
    const auto profiles = profileColumns(*file, 2, {0}, {nullptr, file->lineCount()}, {}, nullptr,
                                         std::size_t(1) << 20);
    QVERIFY(profiles);
    const ColumnProfile& got = profiles->front();
    QVERIFY(got.distinctEstimated);
    QVERIFY(!got.countsExact);
    QVERIFY(got.sampled);
    // The rows with i = 1, 101, 201 and so on, 10,000 in all, hold 7 and count as one value:
    // 1,000,000 - 10,000 + 1 = 990,001.
    constexpr double kDistinct = kLines - kLines / 100 + 1;
    const double error = std::abs(double(got.distinct) - kDistinct) / kDistinct;
    QVERIFY2(error <= 3 * DistinctEstimate::kStandardError, qPrintable(QString::number(error)));
    QCOMPARE(got.cells, std::uint64_t(kLines));
    QCOMPARE(got.kind, CellKind::Integer);
    QCOMPARE(got.misfits, std::uint64_t(0));
    // Its count is what was counted of it: no more than it holds, and once.
    QCOMPARE(got.top.front().value, QStringLiteral("7"));
    QVERIFY(got.top.front().count <= std::uint64_t(kLines / 100));
    QVERIFY(got.top[1].count < got.top.front().count);
    QCOMPARE(got.minimumValue, 0.0);
    QCOMPARE(got.maximumValue, greatest);
    QVERIFY(std::abs(*got.mean - sum / kLines) < 1e-6 * sum / kLines);
    QVERIFY(got.quartiles);
    // Even values from 0 to the greatest: the sample's median lies near the middle.
    QVERIFY(std::abs((*got.quartiles)[1] / greatest - 0.5) < 0.05);
}

void ColumnProfileTest::stopsWhenCancelled() {
    TestEnvironment env;
    const auto file = loadDataFile(
        LoadRequest(env.writeFile("kinds.csv", fixture(9000)), QStringLiteral(","), kColumns));
    LoadProgress progress;
    // Cancelling before the call makes the outcome independent of timing: the result must be
    // empty, not a partial profile.
    progress.cancel();
    QVERIFY(!profileColumns(*file, kColumns, {0, 5}, {nullptr, file->lineCount()}, {}, &progress));
}

// Runs on a QCoreApplication, so no display is needed. The moc include must follow because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(ColumnProfileTest)
#include "tst_columnprofile.moc"
