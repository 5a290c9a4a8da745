// A file changed on disk while the window shows it: growth followed, a file
// without records or cut at a NUL followed too, and a file written over read
// again only on the user's word.

#include "MainWindowDriver.h"
#include "QuorvelMain.h"
#include "TestEnvironment.h"
#include "ui/FileFollower.h"
#include "ui/FilterBar.h"
#include "ui/GridModel.h"
#include "WindowFixture.h"

#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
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

    // Records written after the rows were sorted or filtered are not among
    // them: the window says how many, and sorting or filtering again takes them in.
    void aSortedOrFilteredViewSaysWhatItLeavesOut_data() {
        QTest::addColumn<bool>("sorted");
        QTest::newRow("sorted") << true;
        QTest::newRow("filtered") << false;
    }
    void aSortedOrFilteredViewSaysWhatItLeavesOut() {
        QFETCH(bool, sorted);
        LogWindow f;
        TfQuorvel& w = f.w;
        QVERIFY(f.show("b,1\na,2\nc,3\n"));
        if (sorted) {
            QTest::mouseClick(w.strgrd->horizontalHeader()->viewport(), Qt::LeftButton, {},
                              QPoint(w.strgrd->columnViewportPosition(0) + 5, 5));
            QCOMPARE(row(w, 0), QStringList({"a", "2"}));
        } else {
            QTest::keyClick(w.strgrd, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
            w.filterBar()->setQuery("a", -1);
            QTest::keyClick(w.filterBar()->textBox(), Qt::Key_Return);
            QCOMPARE(w.gridModel()->rowCount(), 1);
        }
        f.append("aa,4\nd,5\n");
        QTRY_VERIFY_WITH_TIMEOUT(w.lblNotice->text().contains("2 records written since"), 5000);
        if (sorted) {
            QTest::mouseClick(w.strgrd->horizontalHeader()->viewport(), Qt::LeftButton, {},
                              QPoint(w.strgrd->columnViewportPosition(0) + 5, 5));
            QCOMPARE(w.gridModel()->rowCount(), 5); // descending now, the new ones in
            QCOMPARE(row(w, 0), QStringList({"d", "5"}));
        } else {
            QTest::keyClick(w.filterBar()->textBox(), Qt::Key_Return);
            QCOMPARE(w.gridModel()->rowCount(), 2);
        }
        QVERIFY2(!w.lblNotice->text().contains("records written since"),
                 qPrintable(w.lblNotice->text()));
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
