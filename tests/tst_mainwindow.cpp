/*
 * Drives a real main window through small files on disk and checks what the user would see:
 * captions, cells, column widths, labels, buttons and messages. Each test makes its own
 * TestEnvironment, writes the type list and descriptions it needs there, and only then builds the
 * window, which has its list of types filled as soon as it exists. From there the usual path is
 * chooseType, which sets the columns from a description, then openFile, which splits a data file
 * into the grid. Messages gather in env.messages, so a test can check their wording and also that
 * one action raised no more than one.
 */
#include "MainWindowDriver.h"
#include "QuorvelMain.h"
#include "QuorvelUtils.h"
#include "TestEnvironment.h"
#include "ui/ColumnFit.h"
#include "ui/GridDelegate.h"
#include "ui/GridModel.h"

#include <cmath>
#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

using namespace MainWindowDriver;

// Qt Test runs the private slots as tests, and a slot whose name ends in _data supplies the rows
// for the test of the same name. The helper below stands under plain private so that it is not
// taken for a test.
class TestMainWindow : public QObject {
    Q_OBJECT

private:
    // Asks the window's own header, so the expected width follows the font and style of the
    // machine the test runs on and not a fixed number of pixels.
    static int captionNeeds(const TfQuorvel& w, const QString& caption) {
        return ColumnFit::captionNeeds(*w.strgrd->horizontalHeader(), caption);
    }

private slots:
    // The list's lines are kept as they stand: the spaces around Sales stay, and the blank line
    // before the end is an entry of its own, which makes three. The last line break does not begin
    // a fourth.
    void startsWithTheTypeListAndNothingToOpen() {
        TestEnvironment env;
        env.writeTypeList("Books\r\n Sales \r\n\r\n");
        TfQuorvel w;
        QCOMPARE(w.cmbxFileType->count(), 3);
        QCOMPARE(w.cmbxFileType->itemText(1), QString(" Sales "));
        QCOMPARE(w.cmbxFileType->currentIndex(), -1);
        QVERIFY(!w.btnOpenFile->isEnabled());
        QVERIFY(!w.btnViewRawFile->isEnabled());
        // Before a type is chosen the grid is a blank sheet of 7 by 20 cells, each column 128
        // pixels wide.
        QCOMPARE(w.gridModel()->columnCount(), 7);
        QCOMPARE(w.gridModel()->rowCount(), 20);
        QCOMPARE(widths(w), QList<int>(7, 128));
        QCOMPARE(w.lblRecCount->text(), QString("No Records"));
        QCOMPARE(w.size(), QSize(792, 606));
        // Equal minimum and maximum sizes would mean a window that cannot be resized.
        QVERIFY(w.minimumSize() != w.maximumSize());
        QVERIFY(w.windowFlags() & Qt::WindowMaximizeButtonHint);
    }

    void noTypeListMeansAnEmptyChoice() {
        TestEnvironment env;
        TfQuorvel w;
        QCOMPARE(w.cmbxFileType->count(), 0);
        // Opening and closing a list with nothing in it counts as no choice, so it must not enable
        // the Open button.
        w.cmbxFileType->showPopup();
        w.cmbxFileType->hidePopup();
        QVERIFY(!w.btnOpenFile->isEnabled());
    }

    void choosingATypeSetsColumnsAndCaptions_data() {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QStringList>("expectedCaptions");
        QTest::addColumn<int>("expectedNumberOfColumns");
        QTest::newRow("three")
            << QByteArray("[General]\r\nNumCols=3\r\n[ColNames]\r\nElCaption1=Author\r\n"
                          "ElCaption2=Title\r\nElCaption3=ISBN\r\n")
            << QStringList{"Author", "Title", "ISBN"} << 3;
        // An empty ini tells the test to write no description at all. The defaults then apply:
        // five columns, each captioned "?".
        QTest::newRow("missing file") << QByteArray() << QStringList(5, "?") << 5;
        // Section and key names match whatever their case, and lines may end in a bare LF. Only
        // the caption that is absent becomes "?".
        QTest::newRow("missing caption")
            << QByteArray("[general]\nnumcols=2\n[colnames]\nelcaption2=B\n")
            << QStringList{"?", "B"} << 2;
        // The count may be 0 while the grid still shows one column, so NumberOfColumns and the
        // number of captions differ here. A negative count ends up the same way.
        QTest::newRow("zero columns")
            << QByteArray("[General]\nNumCols=0\n[ColNames]\nElCaption1=Only\n")
            << QStringList{"Only"} << 0;
        QTest::newRow("negative") << QByteArray("[General]\nNumCols=-4\n") << QStringList{"?"} << 0;
        // A number followed by other characters is not read as far as it goes: 7x gives the
        // default of 5, not 7. In the next row a leading space and the $ of a hexadecimal number
        // are both accepted.
        QTest::newRow("not a number")
            << QByteArray("[General]\nNumCols=7x\n") << QStringList(5, "?") << 5;
        QTest::newRow("hex") << QByteArray("[General]\nNumCols= $2\n") << QStringList(2, "?") << 2;
        // The largest 32-bit signed count is cut down to kMostColumns, so a description cannot
        // make the grid try to build two billion columns.
        QTest::newRow("absurd") << QByteArray("[General]\nNumCols=2147483647\n")
                                << QStringList(TfQuorvel::kMostColumns, "?")
                                << TfQuorvel::kMostColumns;
    }
    void choosingATypeSetsColumnsAndCaptions() {
        QFETCH(QByteArray, ini);
        QFETCH(QStringList, expectedCaptions);
        QFETCH(int, expectedNumberOfColumns);
        TestEnvironment env;
        env.writeTypeList("Books\r\n");
        if (!ini.isEmpty())
            env.writeDescription("Books", ini);
        TfQuorvel w;
        QVERIFY(chooseType(w, 0));
        QCOMPARE(w.FileTypeName, QString("Books"));
        QCOMPARE(w.NumberOfColumns, expectedNumberOfColumns);
        QCOMPARE(captions(w), expectedCaptions);
        // Choosing a type changes the columns only; the 20 blank rows stay until a file is opened.
        QCOMPARE(w.gridModel()->rowCount(), 20);
        QVERIFY(w.btnOpenFile->isEnabled());
    }

    void aHugeDescriptionIsRefusedWithAMessage() {
        TestEnvironment env;
        env.writeTypeList("Books\r\n");
        env.writeDescription("Books", "[General]\r\nNumCols=3\r\n");
        // Growing the file this way pads it to 100,000,000 bytes without the test having to write
        // them, far over the 1 MiB limit. The valid settings at its start must not save it from
        // being refused.
        QVERIFY(QFile::resize(env.descriptionFile("Books"), 100'000'000));
        TfQuorvel w;
        QVERIFY(chooseType(w, 0));
        QCOMPARE(env.messages.size(), 1);
        QCOMPARE(env.messages[0].kind, MessageKind::Error);
        QCOMPARE(env.messages[0].text, "Cannot open file \"" + env.descriptionFile("Books") +
                                           "\". The file is larger than 1 MiB, too large for a "
                                           "description.");
    }

    // Another type for the file shown splits it again under that type, however
    // the type is chosen; going back brings the first split back.
    void switchingTypesSplitsTheFileShownAgain_data() {
        QTest::addColumn<QString>("way");
        // Clicked in the drop-down list, or stepped to with the list closed.
        QTest::newRow("list") << "list";
        QTest::newRow("Up and Down") << "keys";
        QTest::newRow("wheel") << "wheel";
    }
    // One line holds both delimiters, so each type gives it another shape. At commas it makes six
    // fields, with "c;d" whole, and Wide's seventh cell is empty. At the semicolon it makes two,
    // and Narrow's third is empty. Wider splits as Wide does but leaves three cells empty.
    void switchingTypesSplitsTheFileShownAgain() {
        TestEnvironment env;
        QFETCH(QString, way);
        env.writeTypeList("Wide\r\nNarrow\r\nWider\r\n");
        env.writeDescription("Wide", "[General]\r\nNumCols=7\r\n");
        env.writeDescription("Narrow", "[General]\r\nNumCols=3\r\nDelimiter=;\r\n[ColNames]\r\n"
                                       "ElCaption1=  padded  \r\n");
        env.writeDescription("Wider", "[General]\r\nNumCols=9\r\n");
        const QString data = env.writeFile("mixed.csv", "aaaaaaaaaa,b,c;d,e,f,g\r\n");
        TfQuorvel w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // Brings the box to the given entry in the way under test. Keys and the wheel move one
        // entry at a time, so going from 2 back to 0 passes through 1 and the file is split for
        // that type too on the way.
        const auto choose = [&](int index) {
            QComboBox* box = w.cmbxFileType;
            const int step = index > box->currentIndex() ? 1 : -1;
            if (way == "list")
                return chooseType(w, index);
            while (box->currentIndex() != index) {
                const int before = box->currentIndex();
                if (way == "keys") {
                    QTest::keyClick(box, step > 0 ? Qt::Key_Down : Qt::Key_Up);
                } else {
                    // One notch of a wheel is 120 units. A negative amount turns it towards the
                    // user, which moves down the list, hence the sign opposite to step.
                    QWheelEvent wheel(QPointF(5, 5), box->mapToGlobal(QPointF(5, 5)), QPoint(),
                                      QPoint(0, -120 * step), Qt::NoButton, Qt::NoModifier,
                                      Qt::NoScrollPhase, false);
                    QApplication::sendEvent(box, &wheel);
                }
                // An event that moves nothing would keep the loop going for ever, so it ends the
                // attempt and the caller's QVERIFY fails.
                if (box->currentIndex() == before)
                    return false;
            }
            return true;
        };
        QVERIFY(chooseType(w, 0));
        openFile(w, env, data);
        QCOMPARE(row(w, 0), QStringList({"aaaaaaaaaa", "b", "c;d", "e", "f", "g", ""}));
        QVERIFY(choose(1));
        QCOMPARE(captions(w), QStringList({"padded", "?", "?"}));
        QCOMPARE(row(w, 0), QStringList({"aaaaaaaaaa,b,c", "d,e,f,g", ""}));
        QCOMPARE(w.lblRecCount->text(), QString("1 Rows"));
        QCOMPARE(w.lblFileOrigin->text(), data);
        QVERIFY(choose(2));
        QCOMPARE(row(w, 0), QStringList({"aaaaaaaaaa", "b", "c;d", "e", "f", "g", "", "", ""}));
        QVERIFY(choose(0));
        QCOMPARE(row(w, 0), QStringList({"aaaaaaaaaa", "b", "c;d", "e", "f", "g", ""}));
        QCOMPARE(w.lblRecCount->text(), QString("1 Rows"));
        QVERIFY(env.messages.isEmpty());
        // A file that cannot be split again leaves no label about it.
        QVERIFY(QFile::remove(data));
        // Entry 1 is one step from entry 0, so each of the three ways makes a single choice and a
        // single message is due. Unlike a failed open, which keeps the old grid, a failed second
        // split empties the cells and both labels.
        QVERIFY(choose(1));
        QCOMPARE(env.messages.size(), 1);
        QCOMPARE(w.gridModel()->cell(0, 0), QString());
        QCOMPARE(w.lblRecCount->text(), QString("No Records"));
        QCOMPARE(w.lblFileOrigin->text(), QString());
        QVERIFY(!w.btnViewRawFile->isEnabled());
    }

    void closingTheListWithoutAChoiceDisablesOpen() {
        TestEnvironment env;
        env.writeTypeList("Books\r\n");
        TfQuorvel w;
        QVERIFY(chooseType(w, 0));
        QVERIFY(w.btnOpenFile->isEnabled());
        w.FillTypeList(); // as after the describer: nothing selected
        // Index -1 closes the list with nothing picked. Open is disabled, yet the type chosen
        // earlier is kept in FileTypeName and is still the text in the box.
        QVERIFY(chooseType(w, -1));
        QVERIFY(!w.btnOpenFile->isEnabled());
        QCOMPARE(w.FileTypeName, QString("Books"));
        QCOMPARE(w.cmbxFileType->currentText(), QString("Books"));
    }

    // The data mixes CRLF and LF line ends, a short record, an empty field, padded fields and a
    // line without a delimiter. Cells are shown trimmed, but the designed width counts the
    // characters before trimming.
    void loadingFillsCellsLabelsAndWidths() {
        TestEnvironment env;
        env.writeTypeList("Books\r\n");
        env.writeDescription("Books", "[General]\r\nNumCols=3\r\n[ColNames]\r\nElCaption1=Au\r\n"
                                      "ElCaption2=Twentyone characters.\r\nElCaption3=C\r\n");
        const QString data =
            env.writeFile("data/books.csv", "a,b,c\r\nd,e\n  spaced  ,,x\r\nno delimiter\n");
        TfQuorvel w;
        QVERIFY(chooseType(w, 0));
        openFile(w, env, data);
        QCOMPARE(w.dataFilePath(), data);
        QCOMPARE(w.CurrentDelimiter, QString(","));
        QCOMPARE(w.gridModel()->rowCount(), 4);
        QCOMPARE(row(w, 0), QStringList({"a", "b", "c"}));
        QCOMPARE(row(w, 1), QStringList({"d", "e", ""})); // no third field: an empty cell
        QCOMPARE(row(w, 2), QStringList({"spaced", "", "x"}));
        // A line without a delimiter has no fields, not even a first one: its text appears
        // nowhere, though the line still counts as one of the 4 rows.
        QCOMPARE(row(w, 3), QStringList({"", "", ""}));
        QCOMPARE(w.lblRecCount->text(), QString("4 Rows"));
        QCOMPARE(w.lblFileOrigin->text(), data);
        QVERIFY(w.btnViewRawFile->isEnabled());
        // At least the designed width: untrimmed '  spaced  ' has 10 characters
        // (7 px each); caption 2 has 21 (5 px each). Every field is shown whole.
        const QList<int> designed{70, 105, 7};
        for (int c = 0; c < 3; ++c) {
            QVERIFY(w.strgrd->columnWidth(c) >= designed[c]);
            for (int r = 0; r < 4; ++r) {
                // shownText gives the text as it fits the column, so a result equal to the cell
                // means that nothing was cut off.
                const QString cell = w.gridModel()->cell(r, c);
                QCOMPARE(GridDelegate::shownText(cell, w.strgrd->fontMetrics(),
                                                 w.strgrd->columnWidth(c)),
                         cell);
            }
        }
        QVERIFY(env.messages.isEmpty());
    }

    // Up to 20 characters count 7 pixels each, and from 21 on the whole text counts 5 each. The
    // designed width therefore drops at the step: 20 give 140, but 21 give 105.
    void columnWidthThreshold_data() {
        QTest::addColumn<int>("characters");
        QTest::addColumn<int>("pixels");
        QTest::newRow("1") << 1 << 7;
        QTest::newRow("20") << 20 << 140;
        QTest::newRow("21") << 21 << 105;
        QTest::newRow("40") << 40 << 200;
    }
    void columnWidthThreshold() {
        QFETCH(int, characters);
        QFETCH(int, pixels);
        TestEnvironment env;
        env.writeTypeList("T\r\n");
        env.writeDescription("T", "[General]\r\nNumCols=1\r\n[ColNames]\r\nElCaption1=\r\n");
        // The comma is needed, since a line without a delimiter would leave the cell empty. The
        // caption is set to nothing so that only the field decides the width.
        const QString data = env.writeFile("t.txt", QByteArray(characters, 'x') + ",\r\n");
        TfQuorvel w;
        QVERIFY(chooseType(w, 0));
        openFile(w, env, data);
        // The designed width, or what the text needs in the grid's font when that is more.
        const int needs = GridDelegate::cellNeeds(int(std::ceil(
            QFontMetricsF(w.strgrd->font()).horizontalAdvance(QString(characters, 'x')))));
        QCOMPARE(w.strgrd->columnWidth(0), std::max(pixels, needs));
    }

    void emptyFileKeepsTheHeader() {
        TestEnvironment env;
        env.writeTypeList("T\r\n");
        env.writeDescription(
            "T", "[General]\r\nNumCols=2\r\n[ColNames]\r\nElCaption1=Name\r\nElCaption2=\r\n");
        const QString data = env.writeFile("empty.csv", "");
        TfQuorvel w;
        QVERIFY(chooseType(w, 0));
        openFile(w, env, data);
        QCOMPARE(w.gridModel()->rowCount(), 0);
        // An opened file without records reads "0 Rows"; "No Records" is the label's text when no
        // file is shown.
        QCOMPARE(w.lblRecCount->text(), QString("0 Rows"));
        QCOMPARE(captions(w), QStringList({"Name", ""}));
        // The caption beside the sort indicator, at least 7 pixels a character; an
        // empty caption over no fields takes nothing.
        QCOMPARE(widths(w), QList<int>({std::max(28, captionNeeds(w, "Name")), 0}));
        QVERIFY(!w.strgrd->horizontalHeader()->isHidden());
        // The last record has no line end and must still count. Opening it after the empty file
        // also shows that the grid fills again from zero rows.
        const QString one = env.writeFile("one.csv", "x,y");
        openFile(w, env, one);
        QCOMPARE(w.lblRecCount->text(), QString("1 Rows"));
        QCOMPARE(row(w, 0), QStringList({"x", "y"}));
    }

    void failedReadLeavesTheGridAsItWas_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << "missing.csv"
                                 << "No such file or directory";
        QTest::newRow("directory") << "adir"
                                   << "Is a directory";
        // Opening a pipe for reading can wait without end for a writer, and /dev/zero never runs
        // out of bytes. Both have to be turned away for what they are, before any attempt to read
        // them through.
        QTest::newRow("named pipe") << "apipe"
                                    << "Not a regular file";
        QTest::newRow("device") << "/dev/zero"
                                << "Not a regular file";
    }
    void failedReadLeavesTheGridAsItWas() {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        TestEnvironment env;
        env.writeTypeList("T\r\n");
        env.writeDescription("T", "[General]\r\nNumCols=2\r\n");
        // The directory's name has a description with another delimiter. If the failed open had
        // put that delimiter to use, the row already shown would no longer split at its comma, and
        // the check of "alpha" and "beta" below would fail.
        env.writeDescription("adir", "[General]\r\nDelimiter=;\r\n");
        const QString good = env.writeFile("good.csv", "alpha,beta\r\n");
        QDir(env.workDir()).mkdir("adir");
        QVERIFY(env.makePipe("apipe"));
        TfQuorvel w;
        QVERIFY(chooseType(w, 0));
        openFile(w, env, good);
        const QList<int> before = widths(w);
        const QString bad = env.filePath(name);
        openFile(w, env, bad);
        QCOMPARE(env.messages.size(), 1);
        QCOMPARE(env.messages[0].kind, MessageKind::Error);
        const QString expected = QString("Cannot open file \"%1\". %2").arg(bad, reason);
        QCOMPARE(env.messages[0].text, expected + ".");
        QCOMPARE(row(w, 0), QStringList({"alpha", "beta"}));
        QCOMPARE(w.lblRecCount->text(), QString("1 Rows"));
        QCOMPARE(w.lblFileOrigin->text(), good);
        QCOMPARE(widths(w), before);
        // The failed path is what "View Raw File" now names.
        QCOMPARE(w.dataFilePath(), bad);
    }

    // An entry of spaces can be chosen and enables Open, but its trimmed name is empty. With three
    // records in the file, a message for each record would give three; one is expected. The rows
    // are counted, yet their cells stay empty.
    void noTypeNameIsReportedOncePerLoad() {
        TestEnvironment env;
        env.writeTypeList("   \r\n");
        const QString data = env.writeFile("x.csv", "a,b\r\nc,d\r\ne,f\r\n");
        TfQuorvel w;
        QVERIFY(chooseType(w, 0));
        QVERIFY(w.btnOpenFile->isEnabled());
        QCOMPARE(w.FileTypeName, QString());
        openFile(w, env, data);
        QCOMPARE(env.messages.size(), 1);
        QCOMPARE(env.messages[0].text, QString("No file type has been selected"));
        QCOMPARE(env.messages[0].caption, QString("Error"));
        QCOMPARE(w.gridModel()->rowCount(), 3);
        QCOMPARE(row(w, 0), QStringList(5, ""));
        // Without a name the default five columns captioned "?" apply, so the width is one
        // character at 7 pixels or what the caption needs, whichever is more.
        QCOMPARE(widths(w), QList<int>(5, std::max(7, captionNeeds(w, "?"))));
    }

    // The part of the data file's name before its first dot picks a description, whatever the
    // case, and that description's delimiter wins over the chosen type's. Thus books.2008.csv uses
    // Books and splits "a;b|c" at the bar. The chosen type stays Semi throughout.
    void delimiterComesFromTheDataFilesOwnName() {
        TestEnvironment env;
        env.writeTypeList("Semi\r\n");
        env.writeDescription("Semi", "[General]\r\nNumCols=2\r\nDelimiter=;\r\n");
        env.writeDescription("Books", "[General]\r\nDelimiter=|\r\n");
        const QString sales = env.writeFile("sales.csv", "a;b,c\r\n");
        const QString books = env.writeFile("books.2008.csv", "a;b|c\r\n");
        const QString semi = env.writeFile("semi.txt", "a;b,c\r\n");
        TfQuorvel w;
        QVERIFY(chooseType(w, 0));
        openFile(w, env, sales); // no description named "sales": the chosen type's delimiter
        QCOMPARE(row(w, 0), QStringList({"a", "b,c"}));
        openFile(w, env, books);
        QCOMPARE(w.CurrentDelimiter, QString("|"));
        QCOMPARE(row(w, 0), QStringList({"a;b", "c"}));
        // Opened straight after the file split at bars, so a delimiter left over from that load
        // would show here as a wrong split.
        openFile(w, env, semi);
        QCOMPARE(row(w, 0), QStringList({"a", "b,c"}));
        // A name without a dot is its own base name.
        env.writeDescription("passwd", "[General]\r\nDelimiter=:\r\n");
        // The description was written while the window was already open, so it must be looked up
        // when the file is opened and not only at the start.
        openFile(w, env, env.writeFile("passwd", "root:x;0\r\n"));
        QCOMPARE(w.CurrentDelimiter, QString(":"));
        QCOMPARE(row(w, 0), QStringList({"root", "x;0"}));
    }

    // These functions are given no window, yet their answers depend on the type and file open in
    // this one. T names no delimiter; the semicolon comes from the description called "data",
    // after data.csv.
    void routinesReadTheWindowsState() {
        TestEnvironment env;
        env.writeTypeList("T\r\n");
        env.writeDescription("T", "[General]\r\nNumCols=2\r\n[ColNames]\r\nElCaption1=Name\r\n");
        env.writeDescription("data", "[General]\r\nDelimiter=;\r\n");
        const QString data = env.writeFile("data.csv", "ab;cde\r\nx\r\n");
        TfQuorvel w;
        QVERIFY(chooseType(w, 0));
        openFile(w, env, data);
        QCOMPARE(ReadDelimiterFor(), QString(";"));
        // Fields and columns are numbered from 1 in these calls, while the slots of a RecordSlots
        // start at 0: field 2 of "1;2;3" is found in record[1].
        QCOMPARE(GetField("p;q", 2).value_or("<none>"), QString("q"));
        QCOMPARE(WidestFieldLength(1), 4); // the caption is longer than 'ab'
        QCOMPARE(WidestFieldLength(2), 3);
        QCOMPARE(CaptionLength(2), 1); // missing: "?"
        QCOMPARE(CaptionLength(0), 1); // there is no caption 0 either
        RecordSlots record;
        SplitRecord("1;2;3", 2, record);
        QCOMPARE(record[1], QString("2"));
        QVERIFY(env.messages.isEmpty());
        // With the type's name gone GetField must return no value, which differs from an empty
        // field, and must report it once.
        w.FileTypeName.clear();
        QVERIFY(!GetField("a;b", 1));
        QCOMPARE(env.messages.size(), 1);
        QCOMPARE(env.messages[0].text, QString("No file type has been selected"));
    }

    void cancellingTheOpenDialogChangesNothing() {
        TestEnvironment env;
        env.writeTypeList("T\r\n");
        TfQuorvel w;
        QVERIFY(chooseType(w, 0));
        // An empty path plays the part of a dialog closed without a file. It must not become the
        // current data file, nor raise a message about a file that cannot be opened.
        openFile(w, env, QString());
        QCOMPARE(w.dataFilePath(), QString());
        QVERIFY(!w.btnViewRawFile->isEnabled());
        QVERIFY(env.messages.isEmpty());
    }

    void rowsAreBanded() {
        TestEnvironment env;
        env.writeTypeList("T\r\n");
        env.writeDescription("T", "[General]\r\nNumCols=1\r\n");
        const QString data = env.writeFile("t.csv", "1,\r\n2,\r\n3,\r\n4,\r\n5,\r\n");
        TfQuorvel w;
        w.show();
        QVERIFY(chooseType(w, 0));
        openFile(w, env, data);
        // A selected or current cell may be painted in other colours, which would hide the band
        // beneath it.
        w.strgrd->clearSelection();
        w.strgrd->setCurrentIndex({});
        const QImage image = w.strgrd->viewport()->grab().toImage();
        for (int r = 0; r < 5; ++r) {
            // The pixel is taken two in from the lower right corner, off the cell's edge and away
            // from its one short character. Rows count from 0, so the first is cream and the
            // second light yellow.
            const QRect cell = w.strgrd->visualRect(w.gridModel()->index(r, 0));
            const QColor expected = r % 2 == 1 ? GridDelegate::kLightYellow : GridDelegate::kCream;
            QCOMPARE(image.pixelColor(cell.right() - 2, cell.bottom() - 2), expected);
        }
    }
};

// Widgets need a QApplication, which this macro creates; the variant without a GUI would not do
// here.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
