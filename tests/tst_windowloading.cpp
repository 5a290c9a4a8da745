// Loading a file into the main window as a user meets it: files shaped like the
// delimited files a desktop system ships, loads that fail or are cancelled, a
// long load's progress, a released file gone, and binary input.

#include "core/file/RecordCells.h"
#include "core/split/FieldParser.h"
#include "core/work/LoadProgress.h"
#include "MainWindowDriver.h"
#include "QuorvelMain.h"
#include "TestEnvironment.h"
#include "ui/GridDelegate.h"
#include "ui/GridModel.h"

#include <algorithm>
#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace MainWindowDriver;

// Each test fills a TestEnvironment with a type list, descriptions and data files, picks the type
// with chooseType, loads with openFile, and then reads the result back from the grid model, the
// labels, the column widths and env.messages. The environment is declared before the window, so it
// is destroyed after it. TfQuorvel::largeFileSize and TfQuorvel::loadObserver are static and
// affect more than one window; the tests that change them do so after the first file is open, so
// that only later loads see the change. Qt Test feeds a slot from the one of the same name ending
// in _data, once per row.
class TestWindowLoading : public QObject {
    Q_OBJECT

private slots:
    // Small files shaped like the delimited files that ship with a desktop system,
    // each under a type described with the choices it needs.
    void realFileShapesShowRight_data() {
        QTest::addColumn<QByteArray>("description");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::addColumn<QString>("notice");
        // The header line supplies the captions. The quoted fields check that a comma or line
        // break inside quotes does not split a record, that a doubled quote becomes one, and that
        // a trailing blank survives.
        QTest::newRow("quoted csv with a header")
            << QByteArray("NumCols=4\r\nDelimiter=,\r\nQuoted=1\r\nHeaderLine=1\r\n"
                          "[ColNames]\r\nElCaption2=Assignment\r\n")
            << "oui.csv"
            << QByteArray("Registry,Assignment,Organization Name,Organization Address\r\n"
                          "MA-L,F4BD9E,\"Cisco Systems, Inc\",\"170 West Tasman Dr San Jose CA "
                          "US 95134 \"\r\n"
                          "MA-L,000A5E,\"3COM \"\"Europe\"\"\",\"Hemel\nHempstead\"\r\n")
            << QStringList({"Registry", "Assignment", "Organization Name", "Organization Address"})
            << QList<QStringList>({{"MA-L", "F4BD9E", "Cisco Systems, Inc",
                                    "170 West Tasman Dr San Jose CA US 95134 "},
                                   {"MA-L", "000A5E", "3COM \"Europe\"", "Hemel\nHempstead"}})
            << "";
        // Both lines starting with # are left out of the rows, and the captions come from
        // [ColNames] because there is no header line.
        QTest::newRow("tab separated with comments")
            << QByteArray("NumCols=3\r\nDelimiter=\"\t\"\r\nCommentPrefix=#\r\n[ColNames]\r\n"
                          "ElCaption1=Codes\r\nElCaption2=Coordinates\r\nElCaption3=TZ\r\n")
            << "zone1970.tab"
            << QByteArray("# tzdb timezone descriptions\n#\nAD\t+4230+00131\tEurope/Andorra\n"
                          "AE,OM\t+2518+05518\tAsia/Dubai\n")
            << QStringList({"Codes", "Coordinates", "TZ"})
            << QList<QStringList>({{"AD", "+4230+00131", "Europe/Andorra"},
                                   {"AE,OM", "+2518+05518", "Asia/Dubai"}})
            << "";
        // Each record splits into seven fields at the colons, so only the first three show and the
        // notice counts both records. Columns without a caption show "?".
        QTest::newRow("name without a dot")
            << QByteArray("NumCols=3\r\nDelimiter=:\r\n") << "passwd"
            << QByteArray("root:x:0:0:root:/root:/bin/bash\nman:x:6:12:man,,,:/var/cache/man:\n")
            << QStringList({"?", "?", "?"})
            << QList<QStringList>({{"root", "x", "0"}, {"man", "x", "6"}})
            << "2 of 2 records have more fields than the type's 3 columns.";
        // The last record has three fields for four columns. The missing one shows as an empty
        // cell and, unlike surplus fields, raises no notice.
        QTest::newRow("ragged rows")
            << QByteArray("NumCols=4\r\nDelimiter=,\r\nHeaderLine=1\r\n") << "debian.csv"
            << QByteArray("version,codename,release,eol\n1.1,Buzz,1996-06-17,1997-06-05\n"
                          "13,Trixie,2025-08-09\n")
            << QStringList({"version", "codename", "release", "eol"})
            << QList<QStringList>({{"1.1", "Buzz", "1996-06-17", "1997-06-05"},
                                   {"13", "Trixie", "2025-08-09", ""}})
            << "";
        // The mark's three bytes must not turn up in the first cell, which has to be exactly "x".
        QTest::newRow("utf-8 byte-order mark")
            << QByteArray("NumCols=2\r\nDelimiter=;\r\n") << "bom.csv"
            << QByteArray("\xEF\xBB\xBFx;y\n") << QStringList({"?", "?"})
            << QList<QStringList>({{"x", "y"}}) << "";
        // The length is passed because the text is full of zero bytes, where a plain C string
        // would end. The literal is split before 1 and 5 since a digit straight after \0 would be
        // read as part of the octal escape. With a tab as delimiter, the comma in "1,5" is data.
        QTest::newRow("utf-16 unicode text")
            << QByteArray("NumCols=2\r\nDelimiter=\"\t\"\r\nHeaderLine=1\r\n") << "sheet.txt"
            << QByteArray("\xFF\xFEN\0a\0m\0e\0\t\0P\0r\0i\0c\0e\0\r\0\n\0\xFC\0\t\0"
                          "1\0,\0"
                          "5\0\r\0\n\0",
                          38)
            << QStringList({"Name", "Price"}) << QList<QStringList>({{"\u00fc", "1,5"}}) << "";
        // Both lines still count as records, but their cells stay empty: the text is not put in
        // the first column, and the notice gives the reason.
        QTest::newRow("no delimiter anywhere")
            << QByteArray("NumCols=2\r\nDelimiter=;\r\n") << "plain.csv" << QByteArray("a,b\nc,d\n")
            << QStringList({"?", "?"}) << QList<QStringList>({{"", ""}, {"", ""}})
            << "No record holds the delimiter \";\".";
        // The length of 12 carries the bytes after the NUL into the file: 7 before it, the NUL
        // itself, and 4 after. The second record ends at the NUL and still counts.
        QTest::newRow("cut at a NUL")
            << QByteArray("NumCols=2\r\nDelimiter=;\r\n") << "nul.csv"
            << QByteArray("a;b\nc;d\0e;f\n", 12) << QStringList({"?", "?"})
            << QList<QStringList>({{"a", "b"}, {"c", "d"}})
            << "The text ends at a NUL byte; the rest of the file is not shown.";
    }
    // The description is put under [General], so a row's keys belong to that section until its own
    // [ColNames] line starts another.
    void realFileShapesShowRight() {
        QFETCH(QByteArray, description);
        QFETCH(QString, fileName);
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, captions);
        QFETCH(QList<QStringList>, rows);
        QFETCH(QString, notice);
        TestEnvironment env;
        env.writeTypeList("Shape\r\n");
        env.writeDescription("Shape", "[General]\r\n" + description);
        const QString data = env.writeFile("data/" + fileName, bytes);
        TfQuorvel w;
        QVERIFY(chooseType(w, 0));
        openFile(w, env, data);
        // Even the rows that expect a notice must not raise a message; the notice goes to its
        // label alone.
        QVERIFY(env.messages.isEmpty());
        QStringList shownCaptions;
        for (int c = 0; c < w.gridModel()->columnCount(); ++c)
            shownCaptions << w.gridModel()->caption(c);
        QCOMPARE(shownCaptions, captions);
        QCOMPARE(w.gridModel()->rowCount(), int(rows.size()));
        for (int r = 0; r < rows.size(); ++r)
            QCOMPARE(row(w, r), rows[r]);
        QCOMPARE(w.lblRecCount->text(), QString("%1 Rows").arg(rows.size()));
        QCOMPARE(w.lblNotice->text(), notice);
        // The window is never shown here, so isVisible() would be false in every case. isVisibleTo
        // asks whether the label would appear if the window did.
        QCOMPARE(w.lblNotice->isVisibleTo(&w), !notice.isEmpty());
        // The widths follow what is shown: the widest cell or caption of each column.
        for (int c = 0; c < int(captions.size()); ++c) {
            // Lengths are in characters and start from the caption, which can be the longest: in
            // "ragged rows", "codename" with 8 beats "Trixie" with 6.
            qsizetype widest = captions[c].size();
            for (const QStringList& r : rows)
                widest = std::max(widest, r[c].size());
            QVERIFY2(w.strgrd->columnWidth(c) >= columnWidthForLength(int(widest)),
                     qPrintable(QString::number(c)));
        }
    }

    // A cancelled load is tried with the shown file kept and with it released; a failed one only
    // with it released.
    void aCancelledOrFailedLoadLeavesTheFileShown_data() {
        QTest::addColumn<bool>("released"); // the file shown is let go before the next load
        QTest::addColumn<bool>("cancel");
        QTest::newRow("kept, cancelled") << false << true;
        QTest::newRow("released, cancelled") << true << true;
        QTest::newRow("released, failed") << true << false;
    }
    // The description named "shown" gives shown.csv the delimiter ";", while T names none.
    // CurrentDelimiter therefore tells whose settings are in force after the second load.
    void aCancelledOrFailedLoadLeavesTheFileShown() {
        QFETCH(bool, released);
        QFETCH(bool, cancel);
        TestEnvironment env;
        env.writeTypeList("T\r\n");
        env.writeDescription("T", "[General]\r\nNumCols=2\r\n");
        env.writeDescription("shown", "[General]\r\nDelimiter=;\r\n");
        const QString shown = env.writeFile("shown.csv", "alpha;beta\r\ngamma;delta epsilon\r\n");
        // Cancelling needs a file that could have loaded; the failure comes from a path where
        // nothing was written.
        const QString next =
            cancel ? env.writeFile("next.csv", "x,y\r\n") : env.filePath("gone.csv");
        const LoadSettings settings;
        TfQuorvel w;
        QVERIFY(chooseType(w, 0));
        openFile(w, env, shown);
        const QList<int> before = widths(w);
        // With the limit at 0 even this tiny file counts as large enough to release. It is lowered
        // only now, after the first load.
        if (released)
            TfQuorvel::largeFileSize = 0;
        if (cancel)
            TfQuorvel::loadObserver = [](LoadRequest&, LoadProgress& progress) {
                // Cancelling from the observer needs no timing, so a two-field file is enough.
                progress.cancel();
            };
        openFile(w, env, next);
        // The rows, widths, count and origin label must match the first file in all three cases,
        // including those where it had been released.
        QCOMPARE(w.gridModel()->rowCount(), 2);
        QCOMPARE(row(w, 1), QStringList({"gamma", "delta epsilon"}));
        QCOMPARE(widths(w), before);
        QCOMPARE(w.lblRecCount->text(), QString("2 Rows"));
        QCOMPARE(w.lblFileOrigin->text(), shown);
        // Here the two outcomes part: a cancel goes back to the shown file's path and delimiter
        // without a message, while a failure keeps the new path, has the delimiter "," and reports
        // once.
        QCOMPARE(w.dataFilePath(), cancel ? shown : next);
        QCOMPARE(w.CurrentDelimiter, cancel ? QString(";") : QString(","));
        QCOMPARE(env.messages.size(), cancel ? 0 : 1);
    }

    void aLongLoadShowsProgressAndCanBeCancelled() {
        TestEnvironment env;
        env.writeTypeList("T\r\n");
        env.writeDescription("T", "[General]\r\nNumCols=2\r\n");
        const QString shown = env.writeFile("shown.csv", "a,b\r\n");
        // 2 << 20 is 2,097,152 copies of a 4-byte line, so 8 MiB in all.
        const QString slow = env.writeFile("slow.csv", QByteArray("x,y\n").repeated(2 << 20));
        const LoadSettings settings;
        TfQuorvel w;
        w.show();
        QVERIFY(chooseType(w, 0));
        openFile(w, env, shown);
        // Read a byte at a time, the load takes seconds: long enough for the dialog.
        TfQuorvel::loadObserver = [](LoadRequest& request, LoadProgress&) {
            request.readChunk = 1;
        };
        QString label;
        bool modal = false;
        // The code after openFile runs only once the load is over, so the dialog has to be caught
        // from a timer that fires while the load lets events through.
        QTimer cancelWhenShown;
        connect(&cancelWhenShown, &QTimer::timeout, [&] {
            auto* dialog = w.findChild<QProgressDialog*>();
            // The dialog may not exist yet, or exist but still be hidden; the next tick, 20 ms
            // later, looks again.
            if (!dialog || !dialog->isVisible())
                return;
            // Stopped before the click, so that a later tick cannot click a second time. The label
            // and modality are copied first because the click ends the dialog.
            cancelWhenShown.stop();
            label = dialog->labelText();
            modal = dialog->isModal();
            QTest::mouseClick(dialog->findChild<QPushButton*>(), Qt::LeftButton);
        });
        cancelWhenShown.start(20);
        openFile(w, env, slow);
        // If the dialog never appeared, label is still empty and the test fails here.
        QCOMPARE(label, QString("Opening slow.csv ..."));
        QVERIFY(modal);
        QCOMPARE(w.dataFilePath(), shown);
        QCOMPARE(w.gridModel()->rowCount(), 1);
        QCOMPARE(row(w, 0), QStringList({"a", "b"}));
        QCOMPARE(w.lblRecCount->text(), QString("1 Rows"));
        QVERIFY(env.messages.isEmpty());
    }

    // With the old file released and then deleted, a failed load has nothing to fall back on. The
    // grid returns to its 20 blank rows, and the two missing files together give one message.
    void aReleasedFileThatIsGoneLeavesAnEmptyGrid() {
        TestEnvironment env;
        env.writeTypeList("T\r\n");
        env.writeDescription("T", "[General]\r\nNumCols=2\r\n");
        const QString shown = env.writeFile("shown.csv", "a,b\r\n");
        const LoadSettings settings;
        TfQuorvel w;
        QVERIFY(chooseType(w, 0));
        openFile(w, env, shown);
        TfQuorvel::largeFileSize = 0;
        QVERIFY(QFile::remove(shown));
        openFile(w, env, env.filePath("missing.csv"));
        QCOMPARE(env.messages.size(), 1);
        QCOMPARE(w.gridModel()->rowCount(), 20);
        QCOMPARE(row(w, 0), QStringList({"", ""}));
        QCOMPARE(w.lblRecCount->text(), QString("No Records"));
    }

    void binaryInputIsShownNotFatal() {
        TestEnvironment env;
        env.writeTypeList("T\r\n");
        env.writeDescription("T", "[General]\r\nNumCols=2\r\n");
        // A 50 MB line without a break, invalid UTF-8, then a NUL and more.
        QByteArray bytes(50 << 20, 'x');
        // The comma ends the first field after three bytes, giving "xxx"; the byte 0xFF then
        // begins the second field, which runs on to the NUL.
        bytes[3] = ',';
        bytes[4] = '\xFF';
        // The length is needed because the literal begins with a zero byte and would otherwise be
        // taken as empty.
        bytes.append(QByteArray("\0tail,\n", 7));
        const QString data = env.writeFile("binary.dat", bytes);
        TfQuorvel w;
        w.show();
        QVERIFY(chooseType(w, 0));
        openFile(w, env, data);
        QCOMPARE(w.gridModel()->rowCount(), 1);
        QCOMPARE(w.gridModel()->cell(0, 0), QString("xxx"));
        // The cell shows the start of its field, and that it is cut.
        QCOMPARE(w.gridModel()->cell(0, 1).size(), qsizetype(RecordCells::kCellBytes) + 1);
        // The invalid byte shows as the character U+00FF, one character for one byte, which is why
        // the size above is the byte limit plus one for the mark.
        QVERIFY(w.gridModel()->cell(0, 1).startsWith(QChar(0xFF)));
        QVERIFY(w.gridModel()->cell(0, 1).endsWith(QChar(RecordCells::kCutMark)));
        // Grabbing the viewport forces a paint, so the delegate has to draw the huge field's cell.
        QVERIFY(!w.strgrd->viewport()->grab().isNull());
        // As wide as the rule makes a field as long as a cell paints.
        QCOMPARE(w.strgrd->columnWidth(1),
                 columnWidthForLength(int(GridDelegate::kMostPaintedCharacters)));
        QVERIFY(env.messages.isEmpty());
    }
};

// Supplies main() with a QApplication. The .moc include after it is needed because a class with
// Q_OBJECT is defined in this source file.
QTEST_MAIN(TestWindowLoading)
#include "tst_windowloading.moc"
