/*
 * Checks findShownCell by running it beside a slow, plain model of the same search and comparing
 * the two answers. The cases cross column layouts, row orders, texts, starting cells, directions
 * and column limits; each one loads the same small CSV and compares the cell found and whether the
 * search wrapped. Positions are rows as shown, not record numbers: the row order maps one to the
 * other. A separate test covers a search cancelled before it starts.
 */
#include "core/load/DataFileLoader.h"
#include "core/rows/ShownSearch.h"
#include "core/work/LoadProgress.h"
#include "TestEnvironment.h"

#include <QTest>

namespace {

using Found = QList<int>; // shown row, column; empty when nothing is found

// Matches for "ann" fall in all three columns and in both cases; one field has blanks around it,
// and the fourth line has no comma, so it has fewer fields than the three columns asked for.
const QByteArray kPeople = "Ann,Smith,Leeds\n"
                           "Bob,Annan,York\n"
                           "  Cy  ,ann,Hull\n"
                           "no delimiter Ann\n"
                           "Dee,Ann,Bath\n"
                           "Eve,Lee,Annecy\n";

RowOrder orderOf(const QList<int>& records) {
    RowOrder order(std::size_t(records.size()));
    for (int record : records)
        order.push(std::size_t(record));
    return order;
}

// Every cell position in the order shown, row by row, the search's way round:
// the first match after from (before it, backwards), from itself last.
Found reference(const DataFile& file, int columns, const CellQuery& query, const RowOrder& order,
                const Found& from, bool forward, bool* wrapped) {
    // Two rows with shown {2, 1} give (0,2), (0,1), (1,2), (1,1): the layout's order counts, not
    // the column number.
    QList<Found> cells;
    for (std::size_t row = 0; row < order.size(); ++row) {
        for (int i = 0; i < (query.shown.empty() ? columns : int(query.shown.size())); ++i)
            cells << Found{int(row), query.shown.empty() ? i : query.shown[std::size_t(i)]};
    }
    if (!forward)
        std::reverse(cells.begin(), cells.end());
    // from has to be one of the cells. For any other, indexOf gives -1 and the loop would quietly
    // begin at the first cell and never report a wrap; the _data slot leaves such cases out.
    const qsizetype start = from.isEmpty() ? -1 : cells.indexOf(from);
    for (qsizetype i = 1; i <= cells.size(); ++i) {
        // With 6 cells and start 4 the visits go 5, 0, 1, 2, 3, 4, and each index up to 4 counts
        // as wrapped. Backwards the list is reversed, so the same arithmetic serves.
        const qsizetype at = from.isEmpty() ? i - 1 : (start + i) % cells.size();
        const Found cell = cells[at];
        const bool inColumn = query.column < 0 || query.column == cell[1];
        const QString text = file.cells(order[std::size_t(cell[0])], columns)[cell[1]];
        if (inColumn && cellMatches(text, query)) {
            *wrapped = !from.isEmpty() && at <= start;
            return cell;
        }
    }
    *wrapped = false;
    return {};
}

} // namespace

class TestShownSearch : public QObject {
    Q_OBJECT

private slots:
    void findsAsTheStraightforwardWay_data() {
        QTest::addColumn<QList<int>>("records");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("column");
        QTest::addColumn<Found>("from");
        QTest::addColumn<bool>("forward");
        QTest::addColumn<QList<int>>("shown"); // the columns gone through; empty: all
        const QList<QList<int>> orders = {{0, 1, 2, 3, 4, 5}, {5, 3, 1, 0}, {4, 2}, {1}};
        // Every column, and the last two the other way round with the first left out.
        const QList<QList<int>> layouts = {{}, {2, 1}};
        // Rows are named by number alone: 27 combinations of layout, order and start, times 4
        // texts, 2 directions and 2 column limits, make 432.
        int n = 0;
        for (const QList<int>& shown : layouts) {
            for (const QList<int>& records : orders) {
                for (const QString text : {"ann", "a", "zebra", "Lee"}) {
                    for (const Found& from : QList<Found>{{}, {0, 1}, {0, 2}, {1, 0}}) {
                        // The grid's current cell stands in a column shown.
                        if (!from.isEmpty() && (from[0] >= records.size() ||
                                                (!shown.isEmpty() && !shown.contains(from[1]))))
                            continue;
                        for (const bool forward : {true, false}) {
                            for (const int column : {-1, 1})
                                QTest::addRow("%d", n++)
                                    << records << text << column << from << forward << shown;
                        }
                    }
                }
            }
        }
    }
    void findsAsTheStraightforwardWay() {
        QFETCH(QList<int>, records);
        QFETCH(QString, text);
        QFETCH(int, column);
        QFETCH(Found, from);
        QFETCH(bool, forward);
        QFETCH(QList<int>, shown);
        TestEnvironment env;
        const auto file = loadDataFile({env.writeFile("data.csv", kPeople), ",", 3});
        const RowOrder order = orderOf(records);
        const CellQuery query{text, false, false, column, {shown.begin(), shown.end()}};
        std::optional<CellPosition> start;
        if (!from.isEmpty())
            start = CellPosition{std::size_t(from[0]), from[1]};
        const SearchOutcome outcome =
            findShownCell(*file, 3, query, order, start,
                          forward ? SearchDirection::Forward : SearchDirection::Backward);
        bool wrapped = false;
        const Found expected = reference(*file, 3, query, order, from, forward, &wrapped);
        // A miss becomes the empty list, the form reference() returns, so hits and misses go
        // through one comparison.
        const Found found =
            outcome.found ? Found{int(outcome.found->row), outcome.found->column} : Found{};
        QCOMPARE(found, expected);
        QCOMPARE(outcome.wrapped, wrapped);
    }

    void aCancelledSearchSaysSo() {
        TestEnvironment env;
        const auto file =
            loadDataFile({env.writeFile("data.csv", QByteArray("a,b\n").repeated(10'000)), ",", 2});
        QList<int> records;
        for (int i = 9'999; i >= 0; --i)
            records << i;
        LoadProgress progress;
        // Cancelled before the call, so the result does not hang on timing. The text is in none of
        // the 10,000 records, so no hit can end the search first.
        progress.cancel();
        const SearchOutcome outcome =
            findShownCell(*file, 2, CellQuery{"zebra", false, false, -1}, orderOf(records),
                          CellPosition{0, 0}, SearchDirection::Forward, &progress);
        QVERIFY(outcome.cancelled);
        QVERIFY(!outcome.found);
    }
};

QTEST_MAIN(TestShownSearch)
#include "tst_shownsearch.moc"
