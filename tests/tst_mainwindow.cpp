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

class TestMainWindow : public QObject {
    Q_OBJECT

private:
    static QStringList captions(const TfQuorvel& w) {
        QStringList out;
        for (int c = 0; c < w.gridModel()->columnCount(); ++c)
            out << w.gridModel()->caption(c);
        return out;
    }
    static int captionNeeds(const TfQuorvel& w, const QString& caption) {
        return ColumnFit::captionNeeds(*w.strgrd->horizontalHeader(), caption);
    }
    static QList<int> widths(const TfQuorvel& w) {
        QList<int> out;
        for (int c = 0; c < w.gridModel()->columnCount(); ++c)
            out << w.strgrd->columnWidth(c);
        return out;
    }

private slots:
    void startsWithTheTypeListAndNothingToOpen() {
        TestEnvironment env;
        env.writeTypeList("Books\r\n Sales \r\n\r\n");
        TfQuorvel w;
        QCOMPARE(w.cmbxFileType->count(), 3);
        QCOMPARE(w.cmbxFileType->itemText(1), QString(" Sales "));
        QCOMPARE(w.cmbxFileType->currentIndex(), -1);
        QVERIFY(!w.btnOpenFile->isEnabled());
        QVERIFY(!w.btnViewRawFile->isEnabled());
        QCOMPARE(w.gridModel()->columnCount(), 7);
        QCOMPARE(w.gridModel()->rowCount(), 20);
        QCOMPARE(widths(w), QList<int>(7, 128));
        QCOMPARE(w.lblRecCount->text(), QString("No Records"));
        QCOMPARE(w.size(), QSize(792, 606));
        QVERIFY(w.minimumSize() != w.maximumSize());
        QVERIFY(w.windowFlags() & Qt::WindowMaximizeButtonHint);
    }

    void noTypeListMeansAnEmptyChoice() {
        TestEnvironment env;
        TfQuorvel w;
        QCOMPARE(w.cmbxFileType->count(), 0);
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
        QTest::newRow("missing file") << QByteArray() << QStringList(5, "?") << 5;
        QTest::newRow("missing caption")
            << QByteArray("[general]\nnumcols=2\n[colnames]\nelcaption2=B\n")
            << QStringList{"?", "B"} << 2;
        QTest::newRow("zero columns")
            << QByteArray("[General]\nNumCols=0\n[ColNames]\nElCaption1=Only\n")
            << QStringList{"Only"} << 0;
        QTest::newRow("negative") << QByteArray("[General]\nNumCols=-4\n") << QStringList{"?"} << 0;
        QTest::newRow("not a number")
            << QByteArray("[General]\nNumCols=7x\n") << QStringList(5, "?") << 5;
        QTest::newRow("hex") << QByteArray("[General]\nNumCols= $2\n") << QStringList(2, "?") << 2;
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
        QCOMPARE(w.gridModel()->rowCount(), 20);
        QVERIFY(w.btnOpenFile->isEnabled());
    }

    void aHugeDescriptionIsRefusedWithAMessage() {
        TestEnvironment env;
        env.writeTypeList("Books\r\n");
        env.writeDescription("Books", "[General]\r\nNumCols=3\r\n");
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
                    QWheelEvent wheel(QPointF(5, 5), box->mapToGlobal(QPointF(5, 5)), QPoint(),
                                      QPoint(0, -120 * step), Qt::NoButton, Qt::NoModifier,
                                      Qt::NoScrollPhase, false);
                    QApplication::sendEvent(box, &wheel);
                }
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
        QVERIFY(chooseType(w, -1));
        QVERIFY(!w.btnOpenFile->isEnabled());
        QCOMPARE(w.FileTypeName, QString("Books"));
        QCOMPARE(w.cmbxFileType->currentText(), QString("Books"));
    }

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
                const QString cell = w.gridModel()->cell(r, c);
                QCOMPARE(GridDelegate::shownText(cell, w.strgrd->fontMetrics(),
                                                 w.strgrd->columnWidth(c)),
                         cell);
            }
        }
        QVERIFY(env.messages.isEmpty());
    }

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
        QCOMPARE(w.lblRecCount->text(), QString("0 Rows"));
        QCOMPARE(captions(w), QStringList({"Name", ""}));
        // The caption beside the sort indicator, at least 7 pixels a character; an
        // empty caption over no fields takes nothing.
        QCOMPARE(widths(w), QList<int>({std::max(28, captionNeeds(w, "Name")), 0}));
        QVERIFY(!w.strgrd->horizontalHeader()->isHidden());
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
        QCOMPARE(widths(w), QList<int>(5, std::max(7, captionNeeds(w, "?"))));
    }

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
        openFile(w, env, semi);
        QCOMPARE(row(w, 0), QStringList({"a", "b,c"}));
        // A name without a dot is its own base name.
        env.writeDescription("passwd", "[General]\r\nDelimiter=:\r\n");
        openFile(w, env, env.writeFile("passwd", "root:x;0\r\n"));
        QCOMPARE(w.CurrentDelimiter, QString(":"));
        QCOMPARE(row(w, 0), QStringList({"root", "x;0"}));
    }

    // Small files shaped like the delimited files that ship with a desktop system,
    // each under a type described with the choices it needs.
    void realFileShapesShowRight_data() {
        QTest::addColumn<QByteArray>("description");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::addColumn<QString>("notice");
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
        QTest::newRow("name without a dot")
            << QByteArray("NumCols=3\r\nDelimiter=:\r\n") << "passwd"
            << QByteArray("root:x:0:0:root:/root:/bin/bash\nman:x:6:12:man,,,:/var/cache/man:\n")
            << QStringList({"?", "?", "?"})
            << QList<QStringList>({{"root", "x", "0"}, {"man", "x", "6"}})
            << "2 of 2 records have more fields than the type's 3 columns.";
        QTest::newRow("ragged rows")
            << QByteArray("NumCols=4\r\nDelimiter=,\r\nHeaderLine=1\r\n") << "debian.csv"
            << QByteArray("version,codename,release,eol\n1.1,Buzz,1996-06-17,1997-06-05\n"
                          "13,Trixie,2025-08-09\n")
            << QStringList({"version", "codename", "release", "eol"})
            << QList<QStringList>({{"1.1", "Buzz", "1996-06-17", "1997-06-05"},
                                   {"13", "Trixie", "2025-08-09", ""}})
            << "";
        QTest::newRow("utf-8 byte-order mark")
            << QByteArray("NumCols=2\r\nDelimiter=;\r\n") << "bom.csv"
            << QByteArray("\xEF\xBB\xBFx;y\n") << QStringList({"?", "?"})
            << QList<QStringList>({{"x", "y"}}) << "";
        QTest::newRow("utf-16 unicode text")
            << QByteArray("NumCols=2\r\nDelimiter=\"\t\"\r\nHeaderLine=1\r\n") << "sheet.txt"
            << QByteArray("\xFF\xFEN\0a\0m\0e\0\t\0P\0r\0i\0c\0e\0\r\0\n\0\xFC\0\t\0"
                          "1\0,\0"
                          "5\0\r\0\n\0",
                          38)
            << QStringList({"Name", "Price"}) << QList<QStringList>({{"\u00fc", "1,5"}}) << "";
        QTest::newRow("no delimiter anywhere")
            << QByteArray("NumCols=2\r\nDelimiter=;\r\n") << "plain.csv" << QByteArray("a,b\nc,d\n")
            << QStringList({"?", "?"}) << QList<QStringList>({{"", ""}, {"", ""}})
            << "No record holds the delimiter \";\".";
        QTest::newRow("cut at a NUL")
            << QByteArray("NumCols=2\r\nDelimiter=;\r\n") << "nul.csv"
            << QByteArray("a;b\nc;d\0e;f\n", 12) << QStringList({"?", "?"})
            << QList<QStringList>({{"a", "b"}, {"c", "d"}})
            << "The text ends at a NUL byte; the rest of the file is not shown.";
    }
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
        QCOMPARE(w.lblNotice->isVisibleTo(&w), !notice.isEmpty());
        // The widths follow what is shown: the widest cell or caption of each column.
        for (int c = 0; c < int(captions.size()); ++c) {
            qsizetype widest = captions[c].size();
            for (const QStringList& r : rows)
                widest = std::max(widest, r[c].size());
            QVERIFY2(w.strgrd->columnWidth(c) >= columnWidthForLength(int(widest)),
                     qPrintable(QString::number(c)));
        }
    }

    void aCancelledOrFailedLoadLeavesTheFileShown_data() {
        QTest::addColumn<bool>("released"); // the file shown is let go before the next load
        QTest::addColumn<bool>("cancel");
        QTest::newRow("kept, cancelled") << false << true;
        QTest::newRow("released, cancelled") << true << true;
        QTest::newRow("released, failed") << true << false;
    }
    void aCancelledOrFailedLoadLeavesTheFileShown() {
        QFETCH(bool, released);
        QFETCH(bool, cancel);
        TestEnvironment env;
        env.writeTypeList("T\r\n");
        env.writeDescription("T", "[General]\r\nNumCols=2\r\n");
        env.writeDescription("shown", "[General]\r\nDelimiter=;\r\n");
        const QString shown = env.writeFile("shown.csv", "alpha;beta\r\ngamma;delta epsilon\r\n");
        const QString next =
            cancel ? env.writeFile("next.csv", "x,y\r\n") : env.filePath("gone.csv");
        const LoadSettings settings;
        TfQuorvel w;
        QVERIFY(chooseType(w, 0));
        openFile(w, env, shown);
        const QList<int> before = widths(w);
        if (released)
            TfQuorvel::largeFileSize = 0;
        if (cancel)
            TfQuorvel::loadObserver = [](LoadRequest&, LoadProgress& progress) {
                progress.cancel();
            };
        openFile(w, env, next);
        QCOMPARE(w.gridModel()->rowCount(), 2);
        QCOMPARE(row(w, 1), QStringList({"gamma", "delta epsilon"}));
        QCOMPARE(widths(w), before);
        QCOMPARE(w.lblRecCount->text(), QString("2 Rows"));
        QCOMPARE(w.lblFileOrigin->text(), shown);
        QCOMPARE(w.dataFilePath(), cancel ? shown : next);
        QCOMPARE(w.CurrentDelimiter, cancel ? QString(";") : QString(","));
        QCOMPARE(env.messages.size(), cancel ? 0 : 1);
    }

    void aLongLoadShowsProgressAndCanBeCancelled() {
        TestEnvironment env;
        env.writeTypeList("T\r\n");
        env.writeDescription("T", "[General]\r\nNumCols=2\r\n");
        const QString shown = env.writeFile("shown.csv", "a,b\r\n");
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
        QTimer cancelWhenShown;
        connect(&cancelWhenShown, &QTimer::timeout, [&] {
            auto* dialog = w.findChild<QProgressDialog*>();
            if (!dialog || !dialog->isVisible())
                return;
            cancelWhenShown.stop();
            label = dialog->labelText();
            modal = dialog->isModal();
            QTest::mouseClick(dialog->findChild<QPushButton*>(), Qt::LeftButton);
        });
        cancelWhenShown.start(20);
        openFile(w, env, slow);
        QCOMPARE(label, QString("Opening slow.csv ..."));
        QVERIFY(modal);
        QCOMPARE(w.dataFilePath(), shown);
        QCOMPARE(w.gridModel()->rowCount(), 1);
        QCOMPARE(row(w, 0), QStringList({"a", "b"}));
        QCOMPARE(w.lblRecCount->text(), QString("1 Rows"));
        QVERIFY(env.messages.isEmpty());
    }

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
        QCOMPARE(GetField("p;q", 2).value_or("<none>"), QString("q"));
        QCOMPARE(WidestFieldLength(1), 4); // the caption is longer than 'ab'
        QCOMPARE(WidestFieldLength(2), 3);
        QCOMPARE(CaptionLength(2), 1); // missing: "?"
        QCOMPARE(CaptionLength(0), 1); // there is no caption 0 either
        RecordSlots record;
        SplitRecord("1;2;3", 2, record);
        QCOMPARE(record[1], QString("2"));
        QVERIFY(env.messages.isEmpty());
        w.FileTypeName.clear();
        QVERIFY(!GetField("a;b", 1));
        QCOMPARE(env.messages.size(), 1);
        QCOMPARE(env.messages[0].text, QString("No file type has been selected"));
    }

    void binaryInputIsShownNotFatal() {
        TestEnvironment env;
        env.writeTypeList("T\r\n");
        env.writeDescription("T", "[General]\r\nNumCols=2\r\n");
        // A 50 MB line without a break, invalid UTF-8, then a NUL and more.
        QByteArray bytes(50 << 20, 'x');
        bytes[3] = ',';
        bytes[4] = '\xFF';
        bytes.append(QByteArray("\0tail,\n", 7));
        const QString data = env.writeFile("binary.dat", bytes);
        TfQuorvel w;
        w.show();
        QVERIFY(chooseType(w, 0));
        openFile(w, env, data);
        QCOMPARE(w.gridModel()->rowCount(), 1);
        QCOMPARE(w.gridModel()->cell(0, 0), QString("xxx"));
        QCOMPARE(w.gridModel()->cell(0, 1).size(), (50 << 20) - 4);
        QVERIFY(w.gridModel()->cell(0, 1).startsWith(QChar(0xFF)));
        QVERIFY(!w.strgrd->viewport()->grab().isNull());
        QCOMPARE(w.strgrd->columnWidth(1),
                 w.strgrd->horizontalHeader()->maximumSectionSize() / 5 * 5);
        QVERIFY(env.messages.isEmpty());
    }

    void cancellingTheOpenDialogChangesNothing() {
        TestEnvironment env;
        env.writeTypeList("T\r\n");
        TfQuorvel w;
        QVERIFY(chooseType(w, 0));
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
        w.strgrd->clearSelection();
        w.strgrd->setCurrentIndex({});
        const QImage image = w.strgrd->viewport()->grab().toImage();
        for (int r = 0; r < 5; ++r) {
            const QRect cell = w.strgrd->visualRect(w.gridModel()->index(r, 0));
            const QColor expected = r % 2 == 1 ? GridDelegate::kLightYellow : GridDelegate::kCream;
            QCOMPARE(image.pixelColor(cell.right() - 2, cell.bottom() - 2), expected);
        }
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
