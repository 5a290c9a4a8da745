// Numbers as a type writes them: each format read against a table of cells,
// the words a description stores, and a column sorted by value under a format.

#include "core/load/DataFileLoader.h"
#include "core/rows/NumberFormat.h"
#include "core/rows/RowSort.h"
#include "TestEnvironment.h"

#include <algorithm>
#include <QTest>

// The data tables carry these types through QVariant, and addColumn and QFETCH match a column by
// its metatype. The macro specialises a Qt template, so it has to stand outside the unnamed
// namespace below.
Q_DECLARE_METATYPE(DecimalSeparator)
Q_DECLARE_METATYPE(ThousandsSeparator)
Q_DECLARE_METATYPE(NumberFormat)
Q_DECLARE_METATYPE(SortKind)

namespace {

// A format in the words of a row's name: decimal mark, then thousands separator.
NumberFormat formatOf(DecimalSeparator decimal, ThousandsSeparator thousands) {
    return NumberFormat{decimal, thousands};
}

// Copies the order into a plain list that QCOMPARE can hold against a table: the position is the
// sorted row, the value the record's number in the file, counted from 0.
QList<int> listOf(const RowOrder& order) {
    QList<int> list;
    for (std::size_t row = 0; row < order.size(); ++row)
        list << int(order[row]);
    return list;
}

} // namespace

class TestNumberFormat : public QObject {
    Q_OBJECT
private slots:
    void readsCellsInFormat_data() {
        QTest::addColumn<DecimalSeparator>("decimal");
        QTest::addColumn<ThousandsSeparator>("thousands");
        QTest::addColumn<QString>("cell");
        // Where this is false the value column is only filler: the 0.0 in those rows is not
        // compared.
        QTest::addColumn<bool>("number");
        QTest::addColumn<double>("value");
        using D = DecimalSeparator;
        using T = ThousandsSeparator;
        QTest::newRow("plain point") << D::Point << T::None << "-12.5" << true << -12.5;
        QTest::newRow("plain, comma is no mark") << D::Point << T::None << "12,5" << false << 0.0;
        QTest::newRow("comma") << D::Comma << T::None << "12,5" << true << 12.5;
        // The mark may stand first or last as long as there is a digit somewhere: "+,25" gives
        // 0.25 and "3," gives 3, while "," alone is refused.
        QTest::newRow("comma, signed, mark first") << D::Comma << T::None << "+,25" << true << 0.25;
        QTest::newRow("comma, mark last") << D::Comma << T::None << "3," << true << 3.0;
        QTest::newRow("comma, point is no mark") << D::Comma << T::None << "12.5" << false << 0.0;
        QTest::newRow("comma, two marks") << D::Comma << T::None << "1,2,3" << false << 0.0;
        QTest::newRow("comma, mark alone") << D::Comma << T::None << "," << false << 0.0;
        QTest::newRow("comma, sign alone") << D::Comma << T::None << "-" << false << 0.0;
        // The points only group and drop out, and the comma is the decimal mark: 1.234,5 is read
        // as 1234.5.
        QTest::newRow("point groups, comma") << D::Comma << T::Point << "1.234,5" << true << 1234.5;
        QTest::newRow("point groups, many")
            << D::Comma << T::Point << "-12.345.678" << true << -12345678.0;
        // Grouping is optional: a cell without a single separator is still a number under a format
        // that has one.
        QTest::newRow("point groups, ungrouped")
            << D::Comma << T::Point << "1234,5" << true << 1234.5;
        // A group after a separator needs exactly three digits; "23" has two, so the whole cell is
        // refused and not read as 123,5.
        QTest::newRow("point groups, short group")
            << D::Comma << T::Point << "1.23,5" << false << 0.0;
        // Once a separator is used, the first group may hold three digits at most; here it holds
        // four.
        QTest::newRow("point groups, long first")
            << D::Comma << T::Point << "1234.567" << false << 0.0;
        QTest::newRow("point groups, after mark")
            << D::Comma << T::Point << "1,234.567" << false << 0.0;
        QTest::newRow("point groups, leading") << D::Comma << T::Point << ".123" << false << 0.0;
        QTest::newRow("point groups, trailing") << D::Comma << T::Point << "123." << false << 0.0;
        QTest::newRow("comma groups, point")
            << D::Point << T::Comma << "1,234,567.25" << true << 1234567.25;
        QTest::newRow("space groups") << D::Comma << T::Space << "1 234,5" << true << 1234.5;
        // The space format takes U+00A0 and U+202F as well as the plain space, and even both in
        // one cell.
        QTest::newRow("no-break space groups")
            << D::Comma << T::Space << "1\u00A0234\u202F567" << true << 1234567.0;
        // The second space leaves an empty group between the two, which breaks the rule of three
        // digits.
        QTest::newRow("space groups, two spaces")
            << D::Comma << T::Space << "1  234" << false << 0.0;
        QTest::newRow("apostrophe groups")
            << D::Point << T::Apostrophe << "1'234.5" << true << 1234.5;
        // When both settings name the same character, the decimal mark wins: 1,5 is 1.5, not a bad
        // group.
        QTest::newRow("separator same as the mark") << D::Comma << T::Comma << "1,5" << true << 1.5;
        QTest::newRow("other digits") << D::Comma << T::Space << "١٢" << false << 0.0;
        QTest::newRow("exponent") << D::Comma << T::Point << "1e5" << false << 0.0;
    }
    void readsCellsInFormat() {
        QFETCH(DecimalSeparator, decimal);
        QFETCH(ThousandsSeparator, thousands);
        QFETCH(QString, cell);
        QFETCH(bool, number);
        QFETCH(double, value);
        double found = 0;
        // An unequal result ends the test here, so the value below is compared only when the cell
        // was read as a number, as the table says.
        QCOMPARE(isNumber(cell, &found, formatOf(decimal, thousands)), number);
        if (number)
            QCOMPARE(found, value);
    }

    // Every word a description may hold reads back as what it was written from;
    // words not known, or none, read as the defaults.
    void separatorWords() {
        // Writes each separator as its word and reads the word back, so a word changed on one side
        // only is caught.
        for (const DecimalSeparator d : {DecimalSeparator::Point, DecimalSeparator::Comma})
            QCOMPARE(decimalSeparatorOf(separatorWord(d)), d);
        for (const ThousandsSeparator t :
             {ThousandsSeparator::None, ThousandsSeparator::Point, ThousandsSeparator::Comma,
              ThousandsSeparator::Space, ThousandsSeparator::Apostrophe})
            QCOMPARE(thousandsSeparatorOf(separatorWord(t)), t);
        QCOMPARE(decimalSeparatorOf(u"Comma"), DecimalSeparator::Comma);
        QCOMPARE(decimalSeparatorOf(u""), DecimalSeparator::Point);
        QCOMPARE(decimalSeparatorOf(u"dot"), DecimalSeparator::Point);
        QCOMPARE(thousandsSeparatorOf(u"tab"), ThousandsSeparator::None);
    }

    // A semicolon file of decimal commas sorts by value under its format; in
    // the plain format the same column is text; a cell that is no number in the
    // format makes the column text, as in the plain format.
    void sortsColumnByValueInFormat_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<NumberFormat>("format");
        QTest::addColumn<SortKind>("kind");
        QTest::addColumn<QList<int>>("ascending");
        const NumberFormat comma = formatOf(DecimalSeparator::Comma, ThousandsSeparator::None);
        const NumberFormat grouped = formatOf(DecimalSeparator::Comma, ThousandsSeparator::Point);
        // By value the cells are 1.5, 10.75, 2.25 and an empty one, so the order is 0, 2, 1 and
        // then the empty record 3. As text, 10,75 goes before 2,25 and the order is 0, 1, 2, 3.
        const QByteArray commas = "1,5;a\n10,75;b\n2,25;c\n;d\n";
        QTest::newRow("decimal comma")
            << commas << comma << SortKind::Numbers << QList<int>{0, 2, 1, 3};
        QTest::newRow("plain format")
            << commas << NumberFormat{} << SortKind::Text << QList<int>{0, 1, 2, 3};
        // The values are 1234.5, 999, 12000 and -1000, which puts record 3 first and record 2
        // last.
        QTest::newRow("grouped") << QByteArray("1.234,5;a\n999;b\n12.000;c\n-1.000;d\n") << grouped
                                 << SortKind::Numbers << QList<int>{3, 1, 0, 2};
        // With no thousands separator the point in 1.5 has no meaning, so one cell turns the
        // column to text, and 9,5 goes after 10,5.
        QTest::newRow("a cell no number") << QByteArray("10,5;a\n9,5;b\n1.5;c\n") << comma
                                          << SortKind::Text << QList<int>{2, 0, 1};
    }
    void sortsColumnByValueInFormat() {
        QFETCH(QByteArray, text);
        QFETCH(NumberFormat, format);
        QFETCH(SortKind, kind);
        QFETCH(QList<int>, ascending);
        TestEnvironment env;
        const auto file = loadDataFile({env.writeFile("data.csv", text), ";", 2});
        QVERIFY(file);
        // Starts as Text, so the rows that expect Numbers pass only if the sort reports the kind
        // itself.
        SortKind found = SortKind::Text;
        const auto up = sortRows(*file, 2, 0, SortDirection::Ascending, format, nullptr, &found);
        QVERIFY(up);
        QCOMPARE(found, kind);
        QCOMPARE(listOf(*up), ascending);
        // Descending: the same order reversed, the empty cells still last.
        const auto down = sortRows(*file, 2, 0, SortDirection::Descending, format);
        QVERIFY(down);
        // Builds the descending order from the ascending one: records with a cell go to the front
        // in unchanged order, then only that part is reversed. 0, 2, 1, 3 becomes 1, 2, 0, 3,
        // record 3 being empty. Reversing would also turn ties round, so a table added here should
        // have no two filled cells of equal value.
        QList<int> expected = ascending;
        const auto empties = std::stable_partition(expected.begin(), expected.end(), [&](int r) {
            return !file->cells(std::size_t(r), 2).value(0).isEmpty();
        });
        std::reverse(expected.begin(), empties);
        QCOMPARE(listOf(*down), expected);
    }
};

// No widget is made in these tests, so a core application without a GUI is enough.
QTEST_GUILESS_MAIN(TestNumberFormat)
#include "tst_numberformat.moc"
