/*
 * Drives a real grid with keys, clicks, the wheel and scroll bars, and checks that a view given a
 * small slice of the rows acts like one given them all. Two row counts run through the tests: view
 * rows start at the top of the slice and are what model indexes take, while shown rows run over
 * the whole file as sorted and filtered. The model's shownRow() turns the first into the second,
 * and RowWindow's scroll bar counts in the second. GeneratedFile sets the slice and opens a file
 * whose cells follow from the row number, so open() comes before any other step.
 */
#include "ModalWindow.h"
#include "QuorvelMain.h"
#include "TestEnvironment.h"
#include "ui/ColumnLayout.h"
#include "ui/FilterBar.h"
#include "ui/FindBar.h"
#include "ui/GridModel.h"
#include "ui/GridTools.h"
#include "ui/RowWindow.h"
#include "WindowFixture.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QInputDialog>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

using namespace MainWindowDriver;

namespace {

// The last window of 120 rows starts at 3000 - 120 = 2880. The tests rely on the file being many
// windows long, so that a jump leaves the old window entirely.
constexpr int kRows = 3000;
constexpr int kSmallWindow = 120;

// Row i (from 0) of the generated file: "r<i+1>,<i*7 mod 1000>,name<i+1>".
QByteArray generatedRows(int count) {
    // The number column repeats after 1000 rows, as 7 and 1000 share no factor: 0 stands in rows
    // 0, 1000 and 2000. Ids and names are unique, so they tell which record a cell belongs to when
    // the number can't.
    QByteArray bytes;
    for (int i = 0; i < count; ++i)
        bytes += "r" + QByteArray::number(i + 1) + "," + QByteArray::number(i * 7 % 1000) +
                 ",name" + QByteArray::number(i + 1) + "\n";
    return bytes;
}

void writeRowsType(const TestEnvironment& env) {
    // The description is stored under the same name as the entry in the type list; the two have to
    // agree for the type to have its three columns.
    env.writeTypeList("Rows\r\n");
    env.writeDescription("Rows", "[General]\r\nNumCols=3\r\n[ColNames]\r\nElCaption1=Id\r\n"
                                 "ElCaption2=Number\r\nElCaption3=Name\r\n");
}

// A window on screen with the three-column Rows type chosen and the generated
// file open; the grid's view sees windowRows rows at a time, from before the
// window is made.
struct GeneratedFile : WindowRows, WindowFixture {
    // Bases are built in the order the struct lists them, not the order written here. WindowRows
    // must stay first there, or the window would be made before the row limit is set.
    explicit GeneratedFile(int rows) : WindowRows(rows), WindowFixture(writeRowsType) {}

    // False when the type couldn't be chosen or the grid shows another number of rows than were
    // written. Callers put it in QVERIFY, so a test ends there instead of working on a half-filled
    // grid.
    bool open(int count = kRows) {
        if (!showWithType())
            return false;
        openBytes("rows.csv", generatedRows(count));
        return w.gridModel()->shownRowCount() == std::size_t(count);
    }
    RowWindow* rowWindow() const { return w.gridTools()->rowWindow(); }
    // The first row on screen among all rows.
    qsizetype topRow() const { return qsizetype(model()->shownRow(w.strgrd->rowAt(0))); }
    // The text of the current cell as the view shows it.
    QString currentText() const { return w.strgrd->currentIndex().data().toString(); }
    // The whole cell has to lie inside the viewport, so one cut off by an edge counts as off
    // screen. The validity check covers a grid without a current cell.
    bool currentOnScreen() const {
        const QRect cell = w.strgrd->visualRect(w.strgrd->currentIndex());
        return w.strgrd->currentIndex().isValid() && w.strgrd->viewport()->rect().contains(cell);
    }
    // Takes a view row but gives the number of the record among all rows, from 1: with the window
    // at 1500, view row 119 reads 1620.
    QString rowNumberOnScreen(int viewRow) const {
        return model()->headerData(viewRow, Qt::Vertical, Qt::DisplayRole).toString();
    }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(w.strgrd, key, modifiers);
    }
    // Widths by the model's column order, so two lists can be compared before and after the window
    // moves.
    QList<int> widths() const {
        QList<int> out;
        for (int c = 0; c < model()->columnCount(); ++c)
            out << w.strgrd->columnWidth(c);
        return out;
    }
    // Clicks the number of the view's row, with modifiers.
    void clickRowNumber(int viewRow, Qt::KeyboardModifiers modifiers = {}) {
        // The click lands in the middle of the number's section, away from the borders, where a
        // header may take a press as the start of a resize.
        QHeaderView* numbers = w.strgrd->verticalHeader();
        QTest::mouseClick(numbers->viewport(), Qt::LeftButton, modifiers,
                          QPoint(numbers->width() / 2, numbers->sectionViewportPosition(viewRow) +
                                                           numbers->sectionSize(viewRow) / 2));
    }
    void clickCell(int viewRow, int column, Qt::KeyboardModifiers modifiers = {}) {
        // The column is the model's, not the place on screen, so it names the same data after
        // columns have been moved. The row must be on screen for the click to hit it.
        const QRect cell = w.strgrd->visualRect(model()->index(viewRow, column));
        QTest::mouseClick(w.strgrd->viewport(), Qt::LeftButton, modifiers, cell.center());
    }
    QString copied() {
        // Emptied first, so that a copy that does nothing gives an empty text and not the one left
        // by an earlier call.
        QApplication::clipboard()->clear();
        QTest::keyClick(w.strgrd, Qt::Key_C, Qt::ControlModifier);
        return QApplication::clipboard()->text();
    }
};

// One key pressed a number of times. Positions are compared after the whole step, not after each
// press.
struct Step {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int times;
};

} // namespace

class TestRowWindow : public QObject {
    Q_OBJECT

private slots:
    void theModelPassesQtsChecksAsItsWindowMoves() {
        // The tester is attached before the file is opened, so the signals sent while the rows are
        // loaded are checked as well as those of the later moves.
        GeneratedFile f(kSmallWindow);
        QAbstractItemModelTester tester(f.model(),
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(f.open());
        QCOMPARE(f.model()->rowCount(), kSmallWindow);
        const std::size_t starts[] = {0, 1, 1500, 2999, 2880, 7, 0};
        // A start too near the end is held back so that the window stays full: 2999 becomes 3000 -
        // 120 = 2880, and 2880 itself is left alone.
        const std::size_t expected[] = {0, 1, 1500, 2880, 2880, 7, 0};
        for (std::size_t i = 0; i < std::size(starts); ++i) {
            f.model()->moveWindow(starts[i]);
            QCOMPARE(f.model()->windowStart(), expected[i]);
            QCOMPARE(f.model()->rowCount(), kSmallWindow);
            // Cell and row number are read at opposite ends of the window: at start 2880 the first
            // id is r2881 and the last number 3000.
            QCOMPARE(f.model()->cell(0, 0), "r" + QString::number(expected[i] + 1));
            QCOMPARE(f.rowNumberOnScreen(kSmallWindow - 1),
                     QString::number(expected[i] + kSmallWindow));
        }
    }

    // The same keys take the current cell to the same rows, and the rows on
    // screen along, whether the view sees all rows or a small window of them.
    void keysGoWhereTheyGoWithoutAWindow_data() {
        QTest::addColumn<QList<Step>>("steps");
        QTest::newRow("page down past the window's edge")
            << QList<Step>{{Qt::Key_PageDown, {}, 12}, {Qt::Key_Down, {}, 3}};
        // 150 single steps from row 0 pass the edge of the first 120 rows, so the window has to
        // move while the current cell goes on by one row.
        QTest::newRow("down row by row past the edge") << QList<Step>{{Qt::Key_Down, {}, 150}};
        QTest::newRow("to the end and page up")
            << QList<Step>{{Qt::Key_End, Qt::ControlModifier, 1}, {Qt::Key_PageUp, {}, 9}};
        QTest::newRow("to the end, up, back home")
            << QList<Step>{{Qt::Key_End, Qt::ControlModifier, 1},
                           {Qt::Key_Up, {}, 70},
                           {Qt::Key_Home, Qt::ControlModifier, 1},
                           {Qt::Key_PageDown, {}, 7}};
    }
    void keysGoWhereTheyGoWithoutAWindow() {
        QFETCH(QList<Step>, steps);
        // One list for each window size, with three entries a step: current row, top row and
        // column. The first run sees all 3000 rows and serves as the measure for the second.
        QList<QList<qsizetype>> where;
        for (const int window : {kRows, kSmallWindow}) {
            GeneratedFile f(window);
            QVERIFY(f.open());
            QList<qsizetype> positions;
            for (const Step& step : steps) {
                for (int i = 0; i < step.times; ++i)
                    f.key(step.key, step.modifiers);
                positions << f.currentRow() << f.topRow()
                          << qsizetype(f.w.strgrd->currentIndex().column());
                QVERIFY(f.currentOnScreen());
                // The key steps end in the first or the last column, as Ctrl+End goes to the last
                // one and Ctrl+Home to the first. The middle column would need a third case here.
                QCOMPARE(f.currentText(), f.w.strgrd->currentIndex().column() == 0
                                              ? "r" + QString::number(f.currentRow() + 1)
                                              : "name" + QString::number(f.currentRow() + 1));
            }
            where << positions;
        }
        QCOMPARE(where[1], where[0]);
    }

    void ctrlEndShowsTheLastRecordAndItsNumber() {
        GeneratedFile f(kSmallWindow);
        QVERIFY(f.open());
        // An odd width, set by hand, shows whether jumping to the end and back resets the columns.
        f.w.strgrd->setColumnWidth(1, 77);
        const QList<int> widths = f.widths();
        f.key(Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(f.currentRow(), kRows - 1);
        QCOMPARE(f.currentText(), QString("name3000"));
        QVERIFY(f.currentOnScreen());
        // The current index holds a row of the view, which differs from 2999 here; the number
        // drawn beside it must still be 3000.
        QCOMPARE(f.rowNumberOnScreen(f.w.strgrd->currentIndex().row()), QString("3000"));
        QScrollBar* bar = f.rowWindow()->scrollBar();
        QCOMPARE(bar->value(), bar->maximum());
        f.key(Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(f.currentRow(), 0);
        QCOMPARE(f.currentText(), QString("r1"));
        QCOMPARE(bar->value(), 0);
        QCOMPARE(f.widths(), widths);
    }

    // Only a file longer than the window gets the scroll bar over all rows.
    void theScrollBarStandsForAllRows_data() {
        QTest::addColumn<int>("window");
        // The two cases swap roles: with a window of 120 the bar of RowWindow is shown and the
        // view's own is hidden, with 3000 it is the other way round.
        QTest::newRow("file longer than the window") << kSmallWindow;
        QTest::newRow("window holds the file") << kRows;
    }
    void theScrollBarStandsForAllRows() {
        QFETCH(int, window);
        GeneratedFile f(window);
        QVERIFY(f.open());
        QScrollBar* own = f.rowWindow()->scrollBar();
        QScrollBar* view = f.w.strgrd->verticalScrollBar();
        const bool windowed = window < kRows;
        QTRY_COMPARE(own->isVisible(), windowed);
        QTRY_COMPARE(view->isVisible(), !windowed);
        QScrollBar* bar = windowed ? own : view;
        // The bar counts rows, and its highest value is the top row that puts the last row at the
        // bottom. A page of 20 rows would give a maximum of 2980.
        QCOMPARE(bar->maximum() + bar->pageStep(), kRows);
        bar->setValue(bar->maximum());
        // Asks for the row at the lowest pixel line of the viewport, which at the bar's end has to
        // belong to the last record.
        const int last = f.w.strgrd->rowAt(f.w.strgrd->viewport()->height() - 1);
        QCOMPARE(f.rowNumberOnScreen(last), QString::number(kRows));
        QCOMPARE(f.model()->cell(last, 2), QString("name3000"));
        // The value is the top row counted from 0, so 1234 brings up the id r1235.
        bar->setValue(1234);
        QCOMPARE(f.topRow(), 1234);
        QCOMPARE(f.model()->cell(f.w.strgrd->rowAt(0), 0), QString("r1235"));
        // The wheel over the cells moves the rows and the bar alike.
        QWheelEvent wheel(QPointF(5, 5), f.w.strgrd->viewport()->mapToGlobal(QPointF(5, 5)),
                          QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(f.w.strgrd->viewport(), &wheel);
        // How many rows a notch moves depends on the system's setting, so the test asks for some
        // movement and for the bar to agree with it.
        QVERIFY(f.topRow() > 1234);
        QCOMPARE(bar->value(), f.topRow());
    }

    // Scrolled out of the window and back, the current cell is where it was;
    // a key moves on from it.
    void theCurrentRecordOutlivesMovesOfTheWindow() {
        GeneratedFile f(kSmallWindow);
        QVERIFY(f.open());
        // Row 50 holds 50 * 7 = 350 in column 1, and row 51 holds 357; these values below show
        // that the record, and not just its place, was kept.
        f.w.strgrd->setCurrentIndex(f.model()->index(50, 1));
        QScrollBar* bar = f.rowWindow()->scrollBar();
        bar->setValue(1500);
        QCOMPARE(f.currentRow(), 50);
        // The current row is still reported as 50 though no cell on screen stands for it. It can't
        // be read from the view's index alone.
        QVERIFY(!f.currentOnScreen());
        bar->setValue(bar->maximum());
        QCOMPARE(f.currentRow(), 50);
        bar->setValue(40);
        QCOMPARE(f.currentRow(), 50);
        QCOMPARE(f.currentText(), QString("350"));
        bar->setValue(2000);
        // The step starts from row 50, not from the rows on screen near 2000, and brings row 51
        // back into view.
        f.key(Qt::Key_Down);
        QCOMPARE(f.currentRow(), 51);
        QCOMPARE(f.currentText(), QString("357"));
        QVERIFY(f.currentOnScreen());
    }

    // A sort or a filter keeps the current record current and in sight, wherever
    // it lands among the rows and the window.
    void sortingAndFilteringKeepTheRecordBeyondTheWindow() {
        GeneratedFile f(kSmallWindow);
        QVERIFY(f.open());
        // Row 2000 holds 2000 * 7 mod 1000 = 0, which puts it among the three lowest numbers.
        // Sorting in either direction therefore takes it far from row 2000.
        f.rowWindow()->goTo({2000, 0});
        const QString id = f.currentText();
        QCOMPARE(id, QString("r2001"));
        QHeaderView* captions = f.w.strgrd->horizontalHeader();
        QTest::mouseClick(captions->viewport(), Qt::LeftButton, {},
                          QPoint(captions->sectionViewportPosition(1) + 5, captions->height() / 2));
        QVERIFY(f.model()->order());
        QCOMPARE(f.currentText(), id);
        QVERIFY(f.currentOnScreen());
        const auto sortedRow = f.currentRow();
        QVERIFY(sortedRow != 2000);
        // A second look at the record through its number: the view row is new after the sort, but
        // the cell must still read 0.
        QCOMPARE(f.model()->cell(f.w.strgrd->currentIndex().row(), 1), QString("0"));
        f.key(Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
        auto* text = f.w.findChild<FilterBar*>()->findChild<QLineEdit*>();
        QVERIFY(text);
        // The filter has to let r2001 through, or there would be no current record left to follow.
        text->setText("r20");
        QTest::keyClick(text, Qt::Key_Return);
        QCOMPARE(f.model()->shownRowCount(), std::size_t(111)); // r20, r200-r209, r2000-r2099
        QCOMPARE(f.currentText(), id);
        QVERIFY(f.currentOnScreen());
    }

    void goToRowReachesBeyondTheWindow() {
        GeneratedFile f(kSmallWindow);
        QVERIFY(f.open());
        // Starting in the last column shows that going to a row keeps the column: the text
        // afterwards is a name, not an id.
        f.w.strgrd->setCurrentIndex(f.model()->index(0, 2));
        whileModalOpen<QInputDialog>([&] { f.key(Qt::Key_G, Qt::ControlModifier); },
                                     [](QInputDialog& dialog) {
                                         // The dialog counts rows from 1, the grid from 0, hence
                                         // 2345 here and 2344 below.
                                         dialog.setIntValue(2345);
                                         dialog.accept();
                                     });
        QCOMPARE(f.currentRow(), 2344);
        QCOMPARE(f.currentText(), QString("name2345"));
        QVERIFY(f.currentOnScreen());
        QCOMPARE(f.rowNumberOnScreen(f.w.strgrd->currentIndex().row()), QString("2345"));
    }

    void findGoesToARowBeyondTheWindow() {
        GeneratedFile f(kSmallWindow);
        QVERIFY(f.open());
        f.key(Qt::Key_F, Qt::ControlModifier);
        f.w.findBar()->textBox()->setText("name2999");
        // Made before Return is pressed, as the search may end during the key press. A wait alone
        // would then miss the signal, so the count is asked first.
        QSignalSpy ended(f.w.gridTools(), &GridTools::searchEnded);
        QTest::keyClick(f.w.findBar()->textBox(), Qt::Key_Return);
        QVERIFY(ended.count() > 0 || ended.wait(20000));
        QCOMPARE(f.currentRow(), 2998);
        QCOMPARE(f.currentText(), QString("name2999"));
        QVERIFY(f.currentOnScreen());
        // The next search starts after the found row: past the end and on from the top.
        f.w.findBar()->textBox()->setText("name2");
        // Without this the end of the first search would still be counted and the checks would run
        // before the second one is done.
        ended.clear();
        QTest::keyClick(f.w.strgrd, Qt::Key_F3);
        QVERIFY(ended.count() > 0 || ended.wait(20000));
        // After row 2998 just name3000 is left, which doesn't match. From the top, name1 in row 0
        // fails and name2 in row 1 is the first hit, though many names before row 2998 match too.
        QCOMPARE(f.currentRow(), 1);
        QCOMPARE(f.currentText(), QString("name2"));
        QCOMPARE(f.w.findBar()->status(), QString("Reached the end; went on from the top"));
    }

    // A selection is copied with the rows it was made on, however the window has
    // moved since.
    void aSelectionCopiesItsRowsAfterTheWindowMoves() {
        GeneratedFile f(kSmallWindow);
        QVERIFY(f.open());
        // Rows 10 to 12 and columns 0 and 1, both ends included: three lines of two cells, the
        // numbers being 70, 77 and 84.
        f.w.strgrd->selectionModel()->select(
            QItemSelection(f.model()->index(10, 0), f.model()->index(12, 1)),
            QItemSelectionModel::ClearAndSelect);
        const QString expected = "r11\t70\nr12\t77\nr13\t84";
        QCOMPARE(f.copied(), expected);
        QScrollBar* bar = f.rowWindow()->scrollBar();
        bar->setValue(2500);
        // Makes sure that all the selected rows have left the window; otherwise the copy below
        // would prove nothing.
        QVERIFY(f.model()->windowStart() > 12);
        QCOMPARE(f.copied(), expected);
        bar->setValue(0);
        QCOMPARE(f.model()->windowStart(), std::size_t(0));
        QCOMPARE(f.copied(), expected);
        // Once its rows are back, the selection must also be marked in the view, not just be
        // remembered for copying.
        QVERIFY(f.w.strgrd->selectionModel()->isSelected(f.model()->index(11, 1)));
        // Selected by keys far from the start.
        f.w.gridTools()->goToRow(2700);
        // Home goes to the first column, so the two Shift steps span ids and numbers. Row 2700
        // holds 18900 mod 1000 = 900, the next row 907.
        f.key(Qt::Key_Home);
        f.key(Qt::Key_Down, Qt::ShiftModifier);
        f.key(Qt::Key_Right, Qt::ShiftModifier);
        QCOMPARE(f.copied(), QString("r2701\t900\nr2702\t907"));
    }

    // The view is given a window of rows, whatever their number.
    void sixHundredMillionRows() {
        // Built without the main window or a file: a model, a view and a RowWindow are enough, and
        // the row count can be set directly.
        GridModel model(3, 0);
        QTableView view;
        view.setModel(&model);
        auto* rows = new RowWindow(&view, &model, new ColumnLayout(&view, &model));
        view.resize(400, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        model.clearRows(600'000'000);
        // The view's row count stays at the window's size while shownRowCount() gives the full
        // number. Qt sizes a header by the former, so this keeps the view's work small.
        QCOMPARE(model.rowCount(), GridModel::windowRows);
        QCOMPARE(model.shownRowCount(), std::size_t(600'000'000));
        QScrollBar* bar = rows->scrollBar();
        // The bar works in int, whose largest value is 2147483647, so 600 million rows still fit
        // at one step a row.
        QTRY_COMPARE(bar->maximum() + bar->pageStep(), 600'000'000);
        view.setCurrentIndex(model.index(0, 1));
        QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(rows->current()->row, std::size_t(599'999'999));
        QCOMPARE(model.headerData(view.currentIndex().row(), Qt::Vertical, Qt::DisplayRole),
                 QVariant(qulonglong(600'000'000)));
        QCOMPARE(bar->value(), bar->maximum());
        bar->setValue(300'000'000);
        QCOMPARE(model.shownRow(view.rowAt(0)), std::size_t(300'000'000));
        QTest::keyClick(&view, Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(rows->current()->row, std::size_t(0));
        QCOMPARE(bar->value(), 0);
    }

    // Ctrl+A selects every row, not only those in the window.
    void selectAllTakesEveryRow() {
        GeneratedFile f(kSmallWindow);
        QVERIFY(f.open());
        f.key(Qt::Key_A, Qt::ControlModifier);
        const QStringList lines = f.copied().split('\n');
        // Also fails if the copied text ends in a line break, as the split would then give 3001
        // entries.
        QCOMPARE(lines.size(), kRows);
        QCOMPARE(lines.first(), QString("r1\t0\tname1"));
        // The last row is 2999, with 2999 * 7 = 20993 and so 993.
        QCOMPARE(lines.last(), QString("r3000\t993\tname3000"));
    }

    // A choice by Shift and a click reaches back to where it began, also when the
    // window has moved away from there since.
    void shiftClickExtendsFromOutsideTheWindow_data() {
        // The third column is how the first copied line must read; it shows which columns the
        // choice took in.
        QTest::addColumn<bool>("byRowNumbers");
        QTest::addColumn<bool>("moved");
        QTest::addColumn<QString>("first");
        QTest::newRow("row numbers") << true << false << "r6\t35\tname6";
        QTest::newRow("cells") << false << false << "35\tname6";
        // Shown as first, third, second: the block from the first to the third
        // as they stand leaves the second out.
        QTest::newRow("cells, a column moved") << false << true << "r6\tname6";
    }
    void shiftClickExtendsFromOutsideTheWindow() {
        QFETCH(bool, byRowNumbers);
        QFETCH(bool, moved);
        QFETCH(QString, first);
        GeneratedFile f(kSmallWindow);
        QVERIFY(f.open());
        if (moved)
            f.w.strgrd->horizontalHeader()->moveSection(2, 1);
        // With the last column moved to the middle, starting in column 0 and ending in column 2
        // spans two places on screen and skips the numbers. Unmoved, columns 1 and 2 are
        // neighbours already.
        const int start = moved ? 0 : 1;
        if (byRowNumbers)
            f.clickRowNumber(5);
        else
            f.clickCell(5, start);
        f.rowWindow()->scrollBar()->setValue(2000);
        QVERIFY(f.model()->windowStart() > 5);
        const int row = f.w.strgrd->rowAt(0) + 2;
        // Worked out before the Shift click, since the click may move the window and the same view
        // row could then mean another record.
        const qsizetype shown = qsizetype(f.model()->shownRow(row));
        if (byRowNumbers)
            f.clickRowNumber(row, Qt::ShiftModifier);
        else
            f.clickCell(row, 2, Qt::ShiftModifier);
        QCOMPARE(f.currentRow(), shown);
        const QStringList lines = f.copied().split('\n');
        // Both ends count: with row 2000 at the top the click falls on row 2002, giving 2002 - 5 +
        // 1 = 1998 lines.
        QCOMPARE(lines.size(), shown - 5 + 1);
        QCOMPARE(lines.first(), first);
        QCOMPARE(lines.last().section('\t', -1), "name" + QString::number(shown + 1));
    }
};

// The test class is declared in a .cpp file, so its moc output has to be included below; without
// it the program would not link.
QTEST_MAIN(TestRowWindow)
#include "tst_rowwindow.moc"
