// A file changed on disk while the window shows it: growth followed (under a
// sort or a filter too), a file without records or cut at a NUL followed too,
// and a file written over read again only on the user's word.

#include "core/rows/RowFilter.h"
#include "MainWindowDriver.h"
#include "QuorvelMain.h"
#include "TestEnvironment.h"
#include "ui/FileFollower.h"
#include "ui/FilterBar.h"
#include "ui/GridModel.h"
#include "WindowFixture.h"

#include <algorithm>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>

using namespace MainWindowDriver;

namespace {

// The window showing log.csv, written with bytes, under the type Log of two
// columns (keys adds to its description).
struct LogWindow : WindowFixture {
    explicit LogWindow(const QByteArray& keys = {})
        : WindowFixture([keys](const TestEnvironment& env) {
              env.writeTypeList("Log\r\n");
              env.writeDescription("Log", "[General]\r\nNumCols=2\r\n" + keys);
          }) {}

    QString path;

    [[nodiscard]] bool show(const QByteArray& bytes) {
        path = env.writeFile("log.csv", bytes);
        if (!showWithType())
            return false;
        openFile(w, env, path);
        return true;
    }
    // Writes bytes at the file's end, with a later modification time.
    void append(const QByteArray& bytes) const {
        QTest::qWait(20);
        QFile log(path);
        QVERIFY(log.open(QIODevice::Append));
        log.write(bytes);
    }
};

// Filters the window's rows through the filter bar by a pattern.
void filter(TfQuorvel& w, const QString& pattern, int column) {
    QTest::keyClick(w.strgrd, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    RowFilterQuery query;
    query.text = pattern;
    query.regularExpression = true;
    query.column = column;
    w.filterBar()->setQuery(query);
    QTest::keyClick(w.filterBar()->textBox(), Qt::Key_Return);
}

// The records of text (lines of two fields; a line without a comma shows none)
// with a field that matches pattern, in column or any; every record for no
// pattern.
QList<QStringList> matching(const QByteArray& text, const QString& pattern, int column) {
    const QRegularExpression re(pattern, QRegularExpression::CaseInsensitiveOption);
    QList<QStringList> out;
    for (const QByteArray& line : text.split('\n')) {
        if (line.isEmpty())
            continue;
        QStringList cells = QString::fromLatin1(line).split(u',');
        if (cells.size() == 1)
            cells = QStringList();
        cells.resize(2);
        bool match = false;
        for (int c = 0; c < cells.size(); ++c)
            match = match || ((column < 0 || c == column) && re.match(cells[c]).hasMatch());
        if (pattern.isEmpty() || match)
            out << cells;
    }
    return out;
}

// rows stably sorted by their first cells.
QList<QStringList> sortedByFirst(QList<QStringList> rows) {
    std::stable_sort(rows.begin(), rows.end(),
                     [](const QStringList& a, const QStringList& b) { return a[0] < b[0]; });
    return rows;
}

QList<QStringList> shownRows(const TfQuorvel& w) {
    QList<QStringList> out;
    for (int r = 0; r < w.gridModel()->rowCount(); ++r)
        out << row(w, r);
    return out;
}

} // namespace

class TestFileFollowing : public QObject {
    Q_OBJECT

private slots:
    // A file written on while shown: a view at its end follows it, another view
    // keeps its place and only the count moves.
    void aGrowingFileIsFollowed_data() {
        QTest::addColumn<bool>("atEnd");
        QTest::newRow("at the end") << true;
        QTest::newRow("elsewhere") << false;
    }
    void aGrowingFileIsFollowed() {
        QFETCH(bool, atEnd);
        QByteArray lines;
        for (int i = 0; i < 200; ++i)
            lines += "line " + QByteArray::number(i) + ",x\n";
        LogWindow f;
        TfQuorvel& w = f.w;
        const QString& path = f.path;
        TestEnvironment& env = f.env;
        w.resize(600, 400);
        QVERIFY(f.show(lines + "line 200,part"));
        QCOMPARE(w.gridModel()->rowCount(), 201);
        if (atEnd)
            QTest::keyClick(w.strgrd, Qt::Key_End, Qt::ControlModifier);
        const int topBefore = w.strgrd->rowAt(0);
        const int firstWidth = w.strgrd->columnWidth(0), secondWidth = w.strgrd->columnWidth(1);
        QFile log(path);
        QVERIFY(log.open(QIODevice::Append));
        log.write("ial\n");
        for (int i = 201; i < 299; ++i)
            log.write("line " + QByteArray::number(i) + ",y\n");
        log.write("line 299," + QByteArray(60, 'w') + "\n"); // wider than any before
        log.close();
        QTRY_COMPARE_WITH_TIMEOUT(w.gridModel()->rowCount(), 300, 5000);
        // The second column widens to its new widest field; the first's did not grow.
        QVERIFY(w.strgrd->columnWidth(1) > secondWidth);
        QCOMPARE(w.strgrd->columnWidth(0), firstWidth);
        QCOMPARE(row(w, 200), QStringList({"line 200", "partial"}));
        QCOMPARE(row(w, 299), QStringList({"line 299", QString(60, 'w')}));
        QCOMPARE(w.lblRecCount->text(), QString("300 Rows"));
        QTest::qWait(50);
        const int bottom = w.strgrd->rowAt(w.strgrd->viewport()->height() - 2);
        if (atEnd)
            QCOMPARE(bottom, 299);
        else
            QCOMPARE(w.strgrd->rowAt(0), topBefore);
        QVERIFY(w.btnReload->isHidden());
        QVERIFY(env.messages.isEmpty());
    }

    // A log that starts empty or with its header line alone is followed as any
    // other; one whose text ends at a NUL does not ask to be read again each
    // time it grows, as that would show nothing more.
    void aFileWithoutRecordsIsFollowed_data() {
        QTest::addColumn<QByteArray>("header"); // HeaderLine, and the file's first line
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<int>("rowsAfter");
        QTest::newRow("empty") << QByteArray() << QByteArray() << 2;
        QTest::newRow("its header line alone") << QByteArray("name,value\n") << QByteArray() << 2;
        QTest::newRow("text ending at a NUL") << QByteArray() << QByteArray("a,1\n\0", 5) << 1;
    }
    void aFileWithoutRecordsIsFollowed() {
        QFETCH(QByteArray, header);
        QFETCH(QByteArray, start);
        QFETCH(int, rowsAfter);
        LogWindow f("HeaderLine=" + QByteArray(header.isEmpty() ? "0" : "1") + "\r\n");
        const TfQuorvel& w = f.w;
        QVERIFY(f.show(header + start));
        for (const QByteArray& added : {QByteArray("b,2\n"), QByteArray("c,3\n")}) {
            f.append(added);
            QTest::qWait(3 * FileFollower::kIntervalMs);
        }
        QCOMPARE(w.gridModel()->rowCount(), rowsAfter);
        QCOMPARE(row(w, rowsAfter - 1),
                 rowsAfter == 1 ? QStringList({"a", "1"}) : QStringList({"c", "3"}));
        QVERIFY(w.btnReload->isHidden());
        QVERIFY2(w.lblNotice->text().isEmpty() || !w.lblNotice->text().contains("grown"),
                 qPrintable(w.lblNotice->text()));
    }

    // A filtered view of a growing file takes in the records written since
    // that match, and only those, the current record kept current. The last
    // record, written in part before, is tested again as it is now.
    void aFilteredViewTakesInMatchingRecords_data() {
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<QByteArray>("added");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<int>("column");
        QByteArray first, then;
        for (int i = 0; i < 30; ++i) {
            first += "x" + QByteArray::number(i) + ",a\n";
            then += "y" + QByteArray::number(i) + ",ab\n";
        }
        QTest::newRow("some match")
            << QByteArray("b,1\na,2\nc,3\n") << QByteArray("aa,4\nd,5\nba,6\n") << "a" << -1;
        QTest::newRow("all match") << first << then << "a" << 1;
        QTest::newRow("none of the new")
            << QByteArray("b,1\na,2\n") << QByteArray("d,5\ne,6\n") << "a" << 0;
        QTest::newRow("written in part, comes to match")
            << QByteArray("a,1\nb,x") << QByteArray("y\n") << "^xy$" << 1;
        QTest::newRow("written in part, matches still")
            << QByteArray("b,1\nb,x") << QByteArray("y\nc,3\n") << "x" << 1;
        QTest::newRow("written in part, no longer matches")
            << QByteArray("a,1\nb,x") << QByteArray("y\nb,x\n") << "^x$" << 1;
    }
    void aFilteredViewTakesInMatchingRecords() {
        QFETCH(QByteArray, start);
        QFETCH(QByteArray, added);
        QFETCH(QString, pattern);
        QFETCH(int, column);
        LogWindow f;
        TfQuorvel& w = f.w;
        QVERIFY(f.show(start));
        filter(w, pattern, column);
        QCOMPARE(w.gridModel()->rowCount(), matching(start, pattern, column).size());
        const QStringList currentBefore = row(w, 0);
        w.strgrd->setCurrentIndex(w.gridModel()->index(0, 1));
        f.append(added);
        const QList<QStringList> expected = matching(start + added, pattern, column);
        const QString count = QString("%1 of %2 Rows")
                                  .arg(expected.size())
                                  .arg(matching(start + added, ".*", -1).size());
        // The count moves with the file at once, the rows once they are tested.
        QTRY_VERIFY_WITH_TIMEOUT(w.lblRecCount->text() == count && shownRows(w) == expected, 5000);
        QCOMPARE(w.lblRecCount->text(), count);
        QCOMPARE(shownRows(w), expected);
        if (expected.contains(currentBefore))
            QCOMPARE(row(w, w.strgrd->currentIndex().row()), currentBefore);
        QVERIFY2(!w.lblNotice->text().contains("records"), qPrintable(w.lblNotice->text()));
    }

    // A sorted view of a growing file shows the records written since after
    // the sorted rows, says they are out of order, and sorts them in on the
    // click of a button; under a filter too.
    void aSortedViewSortsNewRecordsInOnRequest_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("filterLater"); // the filter applied after the growth
        QTest::newRow("unfiltered") << QString() << false;
        QTest::newRow("filtered") << "^[^c]" << false;
        QTest::newRow("filtered after the growth") << "^[^c]" << true;
    }
    void aSortedViewSortsNewRecordsInOnRequest() {
        QFETCH(QString, pattern);
        QFETCH(bool, filterLater);
        const QByteArray start = "b,1\nd,2\nc,3\ncc,0\n", added = "a,4\ne,5\naa,6\nc,7\n";
        const QString firstPattern = filterLater ? QString() : pattern;
        LogWindow f;
        TfQuorvel& w = f.w;
        QVERIFY(f.show(start));
        if (!firstPattern.isEmpty())
            filter(w, firstPattern, 0);
        QTest::mouseClick(w.strgrd->horizontalHeader()->viewport(), Qt::LeftButton, {},
                          QPoint(w.strgrd->columnViewportPosition(0) + 5, 5));
        QCOMPARE(shownRows(w), sortedByFirst(matching(start, firstPattern, 0)));
        w.strgrd->setCurrentIndex(w.gridModel()->index(0, 0));
        const QStringList current = row(w, 0);
        f.append(added);
        QTRY_COMPARE_WITH_TIMEOUT(w.gridModel()->rowCount(),
                                  matching(start + added, firstPattern, 0).size(), 5000);
        if (filterLater)
            filter(w, pattern, 0);
        // The sorted rows where they were, the new ones after them in file order.
        QCOMPARE(shownRows(w),
                 sortedByFirst(matching(start, pattern, 0)) + matching(added, pattern, 0));
        QCOMPARE(row(w, w.strgrd->currentIndex().row()), current);
        QVERIFY2(w.lblNotice->text().contains("4 records were written after the rows were sorted"),
                 qPrintable(w.lblNotice->text()));
        auto* sortAgain = w.findChild<QPushButton*>("btnSortAgain");
        QVERIFY(sortAgain && sortAgain->isVisible());
        QTest::mouseClick(sortAgain, Qt::LeftButton);
        QCOMPARE(shownRows(w), sortedByFirst(matching(start + added, pattern, 0)));
        QCOMPARE(row(w, w.strgrd->currentIndex().row()), current);
        QVERIFY(sortAgain->isHidden());
        QVERIFY2(!w.lblNotice->text().contains("sorted"), qPrintable(w.lblNotice->text()));
    }

    // A file written over while shown is not read again on its own: the window
    // says so, shows none of the rows it read before, and reads it on the
    // user's word, the current row kept.
    void aChangedFileIsReadAgainOnRequest() {
        LogWindow f;
        TfQuorvel& w = f.w;
        const QString& path = f.path;
        QVERIFY(f.show("a,1\nb,2\nc,3\nd,4\n"));
        w.strgrd->setCurrentIndex(w.gridModel()->index(2, 1));
        QTest::qWait(20);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("new,9\nrows,8\nhere,7\n");
        file.close();
        QTRY_VERIFY_WITH_TIMEOUT(w.btnReload->isVisible(), 5000);
        QVERIFY2(w.lblNotice->text().contains("changed on disk"), qPrintable(w.lblNotice->text()));
        // The rows cut before are dropped, and the file gives no others: never
        // the new text at the old offsets.
        QCOMPARE(row(w, 0), QStringList({"", ""}));
        QTest::mouseClick(w.btnReload, Qt::LeftButton);
        QCOMPARE(row(w, 0), QStringList({"new", "9"}));
        QCOMPARE(w.gridModel()->rowCount(), 3);
        QCOMPARE(w.strgrd->currentIndex().row(), 2);
        QCOMPARE(w.strgrd->currentIndex().column(), 1);
        QVERIFY(w.btnReload->isHidden());
        QVERIFY(!w.lblNotice->text().contains("changed on disk"));
    }
};

QTEST_MAIN(TestFileFollowing)
#include "tst_filefollowing.moc"
