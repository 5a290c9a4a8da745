// A large file's first rows shown while the rest is counted: the first piece's
// records against the whole load's (the oracle), and the window showing,
// scrolling and copying the rows counted so far while a held-up load goes on,
// taking in the rest once it ends, keeping the rows when the count is
// cancelled, and a jump to the end waiting for the rest.

#include "core/load/DataFileLoader.h"
#include "core/load/FirstPiece.h"
#include "core/work/LoadProgress.h"
#include "MainWindowDriver.h"
#include "QuorvelMain.h"
#include "TestEnvironment.h"
#include "ui/GridModel.h"
#include "ui/GridTools.h"
#include "ui/RowWindow.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QTimer>
#include <thread>

using namespace MainWindowDriver;

namespace {

struct Split {
    QString delimiter = QStringLiteral(",");
    bool quoted = false;
    bool headerLine = false;
    QString commentPrefix;
    bool blankLinesAreRecords = true;
    int fields = 0;
    int skipLines = 0;
    int footerLines = 0;
};

LoadRequest requestFor(const QString& path, const Split& split, std::size_t firstPiece) {
    LoadRequest request(path, split.delimiter, 3);
    request.quoted = split.quoted;
    request.headerLine = split.headerLine;
    request.commentPrefix = split.commentPrefix;
    request.blankLinesAreRecords = split.blankLinesAreRecords;
    request.fields = split.fields;
    request.skipLines = split.skipLines;
    request.footerLines = split.footerLines;
    request.firstPiece = firstPiece;
    request.readChunk = 7; // the pieces' seams everywhere
    return request;
}

// "r000,v0\n" and so on: rows the window test knows by their number.
QByteArray numberedRows(int count) {
    QByteArray bytes;
    for (int i = 0; i < count; ++i)
        bytes += QStringLiteral("r%1,v%2\n").arg(i, 3, 10, QChar('0')).arg(i).toLatin1();
    return bytes;
}

QString copiedRows(int count) {
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines << QStringLiteral("r%1\tv%2").arg(i, 3, 10, QChar('0')).arg(i);
    return lines.join(u'\n');
}

} // namespace

class TestFirstRows : public QObject {
    Q_OBJECT

private slots:
    // Every size of first piece: when it gives records at all, they are the
    // whole load's first records, cut the same way, under the same header.
    void theFirstPieceHoldsTheWholeLoadsFirstRecords_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("quoted");
        QTest::addColumn<bool>("headerLine");
        QTest::addColumn<QString>("commentPrefix");
        QTest::addColumn<bool>("shownFirst"); // some piece gives its records
        const QByteArray plain = "1,alpha,x\r\n22,bravo,yy\r\n333,charlie,zzz\r\n";
        QTest::newRow("plain CR LF") << plain.repeated(8) << false << false << "" << true;
        QTest::newRow("header line")
            << "a,b,c\n" + plain.repeated(8) << false << true << "" << true;
        QTest::newRow("CR alone") << QByteArray("1,a\r2,b\r33,cc\r").repeated(10) << false << false
                                  << "" << true;
        QTest::newRow("UTF-8 mark")
            << "\xEF\xBB\xBF" + plain.repeated(8) << false << false << "" << true;
        QTest::newRow("comments and blank lines")
            << QByteArray("# note\n1,a\n\n2,b\n#x,y\n3,c\n").repeated(8) << false << false << "#"
            << true;
        QTest::newRow("quoted, fields of several lines")
            << QByteArray("1,\"a\nb\",c\n2,\"d \"\"e\"\"\",f\n3,\"g,\nh\ni\",j\n").repeated(8)
            << true << false << "" << true;
        // A quote that opens a field closes only far on: cut before it, the
        // piece would read it as a stray and its lines as records.
        QTest::newRow("quoted, a field of many lines")
            << QByteArray("0,a,b\n") + "1,\"" + QByteArray("x\n").repeated(60) + "\",c\n" +
                   QByteArray("2,d,e\n").repeated(40)
            << true << false << "" << true;
        // Cut among the breaks of a quoted field that closes further on, the
        // piece ends inside quotes, which no stray quote tells.
        QTest::newRow("quoted, the piece ends inside quotes")
            << "\n\"a,\r" + QByteArray(30, '\r') + "b\"\r,x,y\n" + plain.repeated(8) << true
            << false << "" << true;
        QTest::newRow("quoted, a stray quote further on")
            << plain.repeated(6) + "4,\"open,x\n" + plain.repeated(6) << true << false << ""
            << true;
        QTest::newRow("quotes read as ordinary, unquoted")
            << QByteArray("1,a\"b,c\n2,\"d,e\n").repeated(10) << false << false << "" << true;
        // The encoding is judged from the whole text: a piece with a byte above
        // 0x7F waits for it.
        QTest::newRow("not ASCII further on")
            << plain.repeated(6) + "4,\xE9t\xE9,x\n" + plain.repeated(6) << false << false << ""
            << true;
        QTest::newRow("not ASCII at once")
            << QByteArray("4,\xC3\xA9t\xC3\xA9,x\n").repeated(20) << false << false << "" << false;
        QTest::newRow("NUL further on")
            << plain.repeated(6) + QByteArray(1, '\0') + plain << false << false << "" << true;
        QTest::newRow("UTF-16") << QByteArray("\xFF\xFE") +
                                       QByteArray("1\0,\0a\0\n\0", 8).repeated(40)
                                << false << false << "" << false;
    }
    void theFirstPieceHoldsTheWholeLoadsFirstRecords() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, quoted);
        QFETCH(bool, headerLine);
        QFETCH(QString, commentPrefix);
        QFETCH(bool, shownFirst);
        TestEnvironment env;
        const QString path = env.writeFile("data.csv", bytes);
        Split split;
        split.quoted = quoted;
        split.headerLine = headerLine;
        split.commentPrefix = commentPrefix;
        split.blankLinesAreRecords = commentPrefix.isEmpty();
        split.fields = 3;
        const auto whole = loadDataFile(requestFor(path, split, 0));
        QVERIFY(whole);
        int given = 0;
        for (std::size_t piece = 1; piece * 4 < std::size_t(bytes.size()); ++piece) {
            const auto first = loadFirstPiece(requestFor(path, split, piece));
            if (!first)
                continue;
            ++given;
            QVERIFY2(first->lineCount() <= whole->lineCount(), qPrintable(QString::number(piece)));
            QCOMPARE(first->hasHeader(), whole->hasHeader());
            QCOMPARE(first->headerCells(3), whole->headerCells(3));
            for (std::size_t r = 0; r < first->lineCount(); ++r)
                QVERIFY2(first->cells(r, 3) == whole->cells(r, 3),
                         qPrintable(QStringLiteral("piece %1, record %2: %3 against %4")
                                        .arg(piece)
                                        .arg(r)
                                        .arg(first->cells(r, 3).join(u'|'),
                                             whole->cells(r, 3).join(u'|'))));
        }
        QCOMPARE(given > 0, shownFirst);
    }

    // Lines skipped before the header are left out of the piece as of the
    // whole; footer lines lie at the file's end, not the piece's, so a type
    // with them waits for the whole load.
    void linesLeftOutAroundTheTable_data() {
        QTest::addColumn<int>("footer");
        QTest::newRow("lines skipped") << 0;
        QTest::newRow("lines skipped and footer lines") << 2;
    }
    void linesLeftOutAroundTheTable() {
        QFETCH(int, footer);
        TestEnvironment env;
        const QByteArray bytes = "Title\r\n2024-05-01\r\nn,name,size\r\n" +
                                 QByteArray("1,alpha,x\r\n22,bravo,yy\r\n").repeated(12) +
                                 "Total,24\r\nend\r\n";
        const QString path = env.writeFile("data.csv", bytes);
        Split split;
        split.headerLine = true;
        split.skipLines = 2;
        split.footerLines = footer;
        const auto whole = loadDataFile(requestFor(path, split, 0));
        QVERIFY(whole);
        QCOMPARE(whole->headerCells(3), QStringList({"n", "name", "size"}));
        int given = 0;
        for (std::size_t piece = 40; piece * 4 < std::size_t(bytes.size()); piece += 7) {
            const auto first = loadFirstPiece(requestFor(path, split, piece));
            if (!first)
                continue;
            ++given;
            QCOMPARE(first->headerCells(3), whole->headerCells(3));
            for (std::size_t r = 0; r < first->lineCount(); ++r)
                QCOMPARE(first->cells(r, 3), whole->cells(r, 3));
        }
        QCOMPARE(given > 0, footer == 0);
    }

    // A file no larger than four pieces loads whole at once.
    void aSmallFileHasNoFirstPiece() {
        TestEnvironment env;
        const QByteArray bytes = numberedRows(8);
        const QString path = env.writeFile("small.csv", bytes);
        QVERIFY(!loadFirstPiece(requestFor(path, {}, std::size_t(bytes.size()) / 4)));
        QVERIFY(loadFirstPiece(requestFor(path, {}, std::size_t(bytes.size()) / 4 - 1)));
    }

    // The window shows the first piece's rows while the whole load is held up;
    // they scroll and copy; then the rest comes in, the count is cancelled (the
    // rows stay), or a jump to the end waits for the rest.
    void theGridShowsAndCopiesTheRowsCountedSoFar_data() {
        QTest::addColumn<QString>("then");
        QTest::newRow("the rest comes") << "rest";
        QTest::newRow("cancelled") << "cancel";
        QTest::newRow("Ctrl+End waits for the rest") << "end";
    }
    void theGridShowsAndCopiesTheRowsCountedSoFar() {
        QFETCH(QString, then);
        constexpr int kRows = 300;
        TestEnvironment env;
        env.writeTypeList("T\r\n");
        env.writeDescription("T", "[General]\r\nNumCols=2\r\nDelimiter=,\r\n");
        const QString path = env.writeFile("big.csv", numberedRows(kRows));
        const LoadSettings settings;
        // The whole load waits, once it has taken the file's size, until the test
        // lets it go on or it is cancelled.
        auto goOn = std::make_shared<std::atomic<bool>>(false);
        TfQuorvel::loadObserver = [goOn](LoadRequest& request, LoadProgress& progress) {
            request.firstPiece = 64;
            request.readChunk = 16; // a cancel is seen between pieces
            request.sizeTaken = [goOn, &progress] {
                while (!*goOn && !progress.cancelled())
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            };
        };
        TfQuorvel w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(chooseType(w, 0));
        openFile(w, env, path, true);
        const int first = w.gridModel()->rowCount();
        QVERIFY2(first > 0 && first < kRows, qPrintable(QString::number(first)));
        QCOMPARE(w.lblRecCount->text(), QStringLiteral("%1 Rows so far").arg(first));
        QVERIFY(w.btnStopCounting->isVisible());
        QVERIFY(w.lblNotice->text().contains("Counting"));
        for (int r = 0; r < first; ++r)
            QCOMPARE(row(w, r), QStringList({QStringLiteral("r%1").arg(r, 3, 10, QChar('0')),
                                             QStringLiteral("v%1").arg(r)}));
        // Moving about and copying what is counted.
        w.strgrd->setFocus();
        QTest::keyClick(w.strgrd, Qt::Key_PageDown);
        QCOMPARE(w.gridTools()->rowWindow()->current()->row, std::size_t(first - 1));
        w.strgrd->selectAll();
        QApplication::clipboard()->clear();
        w.gridTools()->copyAction()->trigger();
        QCOMPARE(QApplication::clipboard()->text(), copiedRows(first));
        QCOMPARE(w.gridModel()->rowCount(), first); // still held up

        if (then == "cancel") {
            QTest::mouseClick(w.btnStopCounting, Qt::LeftButton);
            QCOMPARE(w.gridModel()->rowCount(), first);
            QCOMPARE(w.lblRecCount->text(), QStringLiteral("%1 Rows").arg(first));
            QVERIFY(!w.btnStopCounting->isVisible());
            QVERIFY(w.btnReload->isVisible());
            QVERIFY(w.lblNotice->text().contains("not all counted"));
            QApplication::clipboard()->clear();
            w.gridTools()->copyAction()->trigger();
            QCOMPARE(QApplication::clipboard()->text(), copiedRows(first));
            // Nothing more comes in afterwards: the rest is a new load away.
            QTest::qWait(50);
            QCOMPARE(w.gridModel()->rowCount(), first);
            TfQuorvel::loadObserver = nullptr;
            QTest::mouseClick(w.btnReload, Qt::LeftButton);
            QCOMPARE(w.gridModel()->rowCount(), kRows);
            QCOMPARE(w.lblRecCount->text(), QStringLiteral("%1 Rows").arg(kRows));
            return;
        }
        if (then == "end") {
            // The jump waits (with progress) for the rows past those counted.
            QTimer::singleShot(20, [goOn] { *goOn = true; });
            QTest::keyClick(w.strgrd, Qt::Key_End, Qt::ControlModifier);
            QCOMPARE(w.gridModel()->shownRowCount(), std::size_t(kRows));
            QCOMPARE(w.gridTools()->rowWindow()->current()->row, std::size_t(kRows - 1));
        } else {
            *goOn = true;
            QTRY_VERIFY(!w.btnStopCounting->isVisible());
        }
        QCOMPARE(w.gridModel()->rowCount(), kRows);
        QCOMPARE(w.lblRecCount->text(), QStringLiteral("%1 Rows").arg(kRows));
        QVERIFY(!w.lblNotice->text().contains("Counting"));
        QCOMPARE(row(w, kRows - 1), QStringList({"r299", "v299"}));
        w.strgrd->selectAll();
        w.gridTools()->copyAction()->trigger();
        QCOMPARE(QApplication::clipboard()->text(), copiedRows(kRows));
    }
};

QTEST_MAIN(TestFirstRows)
#include "tst_firstrows.moc"
