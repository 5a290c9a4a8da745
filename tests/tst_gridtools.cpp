/*
 * Drives the main window's grid by keys, mouse, menu actions and dialogs, and checks what a user
 * would then see: the current cell, the clipboard, the find bar's status and the messages shown.
 * The tests build their own OpenWindow, open a few bytes or millions of rows in it and act on it,
 * so no window is shared between them. Searches may end after the key press that starts them, so a
 * test has to wait for searchEnded before it looks at the result. The copy and colour tests run
 * once for each row of their data functions.
 */
#include "core/file/RecordCells.h"
#include "ModalWindow.h"
#include "QuorvelMain.h"
#include "TestEnvironment.h"
#include "ui/ColumnFit.h"
#include "ui/FindBar.h"
#include "ui/GridDelegate.h"
#include "ui/GridModel.h"
#include "ui/GridTools.h"
#include "ui/RowWindow.h"
#include "WindowFixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace MainWindowDriver;

namespace {

// The cells are picked for the tests below. Ignoring case, "ann" stands in (0,0), (1,1) and (3,1);
// the tab in (2,1) makes a copied cell need quotes; and in the third column "b" occurs in Bath
// alone, though Bob and a\tb hold one further left. Changing a name here moves those results.
const QByteArray kPeople = "Ann,Smith,Leeds\r\n"
                           "Bob,Annan,York\r\n"
                           "Cy,a\tb,Hull\r\n"
                           "Dee,Ann,Bath\r\n";

// Two types with different column counts, so that a change of type shows in the grid's
// columnCount. Their order in the list matters too: the type box test goes Down from Books to
// Sales and finds nothing below it.
void writeTypes(const TestEnvironment& env) {
    env.writeTypeList("Books\r\nSales\r\n");
    env.writeDescription("Books", "[General]\r\nNumCols=3\r\n[ColNames]\r\nElCaption1=First\r\n"
                                  "ElCaption2=Last\r\nElCaption3=Town\r\n");
    env.writeDescription("Sales", "[General]\r\nNumCols=2\r\n[ColNames]\r\nElCaption1=Item\r\n"
                                  "ElCaption2=Price\r\n");
}

// A window on screen, active, with the Books type (three columns) chosen and
// bytes open as its data file.
struct OpenWindow : WindowFixture {
    OpenWindow() : WindowFixture(writeTypes) {}

    // Reports failure as a bool because a failing QVERIFY leaves its function with a bare return,
    // which a function with a result can't have. Callers therefore wrap the call in a QVERIFY of
    // their own.
    bool open(const QByteArray& bytes) {
        if (!showWithType())
            return false;
        openBytes("books.csv", bytes);
        return true;
    }
    QModelIndex index(int row, int column) const { return w.gridModel()->index(row, column); }
    // Rows and columns count from 0 and all four bounds are inclusive, so select(0, 1, 1, 2) takes
    // four cells. An earlier selection is replaced, while the current cell stays where it was.
    void select(int top, int left, int bottom, int right) {
        w.strgrd->selectionModel()->select(QItemSelection(index(top, left), index(bottom, right)),
                                           QItemSelectionModel::ClearAndSelect);
    }
    // Runs a search through keys and waits for it to end.
    bool search(const std::function<void()>& keys) {
        // The spy must exist before keys runs, as a short search may end within the key press. For
        // the same reason the count is looked at first: wait() would sit out its 20 seconds for a
        // second signal that doesn't come.
        QSignalSpy ended(w.gridTools(), &GridTools::searchEnded);
        keys();
        return ended.count() > 0 || ended.wait(20000);
    }
    QString status() const { return w.findBar()->status(); }
    // Opens three million rows and starts a search that takes seconds: ignoring
    // case, k may stand for the Kelvin sign, and every line holds a sign that
    // folds (a long s), so every cell is cut and looked at.
    bool startLongSearch() {
        // The Kelvin sign stands in the last line alone, at row index 3'000'000, and no other line
        // holds a k. The search therefore has to pass through three million rows before it can
        // find anything.
        if (!open(QByteArray("alpha,be\xc5\xbfta,gamma\n").repeated(3'000'000) +
                  "x,\xe2\x84\xaa,y\n"))
            return false;
        QTest::keyClick(w.strgrd, Qt::Key_F, Qt::ControlModifier);
        w.findBar()->textBox()->setText("k");
        QTest::keyClick(w.findBar()->textBox(), Qt::Key_Return);
        // False when the search is already over, so a test that needs a running one fails at its
        // start instead of checking nothing.
        return w.gridTools()->searching();
    }
};

// Row and column as one list, so that a single QCOMPARE checks both. An invalid index gives {-1,
// -1}, which equals no cell.
QList<int> at(const QModelIndex& index) {
    return {index.row(), index.column()};
}

// Sets the application's palette for one test and puts the old one back.
class PaletteForTest {
public:
    // m_old is set by its initialiser before this body runs, so it holds the palette from before
    // the change. Reading it in the body after setPalette would save the new palette as the old
    // one.
    explicit PaletteForTest(const QPalette& palette) { QApplication::setPalette(palette); }
    ~PaletteForTest() { QApplication::setPalette(m_old); }

private:
    QPalette m_old = QApplication::palette();
};

// setColor without a colour group sets the active, inactive and disabled groups alike. Base and
// AlternateBase differ, so that the test can tell plain rows from banded ones.
QPalette darkPalette() {
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(40, 40, 40));
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    dark.setColor(QPalette::AlternateBase, QColor(50, 50, 60));
    dark.setColor(QPalette::Text, QColor(230, 230, 230));
    dark.setColor(QPalette::Highlight, QColor(40, 90, 160));
    dark.setColor(QPalette::HighlightedText, Qt::white);
    return dark;
}

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data isn't a test itself: it
// fills the table for the slot of the same name, which then runs once for each row.
class TestGridTools : public QObject {
    Q_OBJECT

private slots:
    void afterOpeningTheFirstRowIsCurrentAndTheGridHasTheFocus() {
        OpenWindow o;
        QVERIFY(o.open(kPeople));
        QCOMPARE(at(o.current()), QList<int>({0, 0}));
        QCOMPARE(QApplication::focusWidget(), o.w.strgrd);
        // The order for Tab is part of the test: from the open button over the recent files button
        // to the grid, and on to the raw view button. Tab pressed in the grid has to leave it
        // rather than go to the next cell.
        QCOMPARE(o.w.btnOpenFile->nextInFocusChain(), o.w.btnRecentFiles);
        QCOMPARE(o.w.btnRecentFiles->nextInFocusChain(), o.w.strgrd);
        QTest::keyClick(o.w.strgrd, Qt::Key_Down);
        QCOMPARE(at(o.current()), QList<int>({1, 0}));
        QTest::keyClick(o.w.strgrd, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), o.w.btnViewRawFile);
    }

    void upAndDownInTheTypeBoxChooseTheType() {
        OpenWindow o;
        QVERIFY(o.open(kPeople));
        o.w.cmbxFileType->setFocus();
        // The key alone must switch the type, with no Return after it. The name, the column count
        // and the captions are checked together because the grid has to follow the box: Sales has
        // two columns, the second being Price.
        QTest::keyClick(o.w.cmbxFileType, Qt::Key_Down);
        QCOMPARE(o.w.FileTypeName, QString("Sales"));
        QCOMPARE(o.w.gridModel()->columnCount(), 2);
        QCOMPARE(o.w.gridModel()->caption(1), QString("Price"));
        QVERIFY(o.w.btnOpenFile->isEnabled());
        QTest::keyClick(o.w.cmbxFileType, Qt::Key_Down); // already the last: nothing changes
        QCOMPARE(o.w.FileTypeName, QString("Sales"));
        QTest::keyClick(o.w.cmbxFileType, Qt::Key_Up);
        QCOMPARE(o.w.FileTypeName, QString("Books"));
        QCOMPARE(o.w.gridModel()->caption(2), QString("Town"));
    }

    void copyGivesTheSelectedBlock_data() {
        QTest::addColumn<QList<int>>("block"); // top, left, bottom, right
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("expected");
        // Cells are joined by tabs and rows by line feeds, with none after the last row. A cell
        // that holds a tab itself is put in quotes, or it would paste as two cells. With captions,
        // the line on top names the copied columns and leaves out Town.
        QTest::newRow("rectangle") << QList<int>{0, 1, 1, 2} << "keys"
                                   << "Smith\tLeeds\nAnnan\tYork";
        QTest::newRow("menu") << QList<int>{3, 0, 3, 0} << "Copy"
                              << "Dee";
        QTest::newRow("with captions") << QList<int>{1, 0, 2, 1} << "Copy with Captions"
                                       << "First\tLast\nBob\tAnnan\nCy\t\"a\tb\"";
        QTest::newRow("a tab in a cell") << QList<int>{2, 1, 2, 2} << "keys"
                                         << "\"a\tb\"\tHull";
        // An empty block tells the test to choose rows 1 and 2 by clicking their numbers instead
        // of selecting cells.
        QTest::newRow("whole rows") << QList<int>{} << "keys"
                                    << "Bob\tAnnan\tYork\nCy\t\"a\tb\"\tHull";
    }
    void copyGivesTheSelectedBlock() {
        QFETCH(QList<int>, block);
        QFETCH(QString, how);
        QFETCH(QString, expected);
        OpenWindow o;
        QVERIFY(o.open(kPeople));
        if (block.isEmpty()) {
            // Rows chosen by their numbers beside the grid.
            QHeaderView* numbers = o.w.strgrd->verticalHeader();
            QVERIFY(numbers->isVisible());
            // The middle of a row's number, in the coordinates of the header's viewport, where the
            // clicks are sent. It serves for rows scrolled into view, as the four rows here are.
            const auto centre = [numbers](int row) {
                return QPoint(numbers->width() / 2, numbers->sectionViewportPosition(row) +
                                                        numbers->sectionSize(row) / 2);
            };
            QTest::mouseClick(numbers->viewport(), Qt::LeftButton, {}, centre(1));
            // Shift extends the selection from the row clicked before, so rows 1 and 2 are both
            // taken.
            QTest::mouseClick(numbers->viewport(), Qt::LeftButton, Qt::ShiftModifier, centre(2));
        } else {
            o.select(block[0], block[1], block[2], block[3]);
        }
        // Emptied so that a copy which does nothing can't pass on text left by the data row
        // before.
        QApplication::clipboard()->clear();
        if (how == "keys") {
            QTest::keyClick(o.w.strgrd, Qt::Key_C, Qt::ControlModifier);
        } else {
            // The data names the actions in plain words, while their texts carry an ampersand
            // before the shortcut letter. A changed menu text ends at the QVERIFY below instead of
            // in a null pointer.
            QAction* action = o.action(how == "Copy" ? "&Copy" : "Copy with C&aptions");
            QVERIFY(action);
            action->trigger();
        }
        QCOMPARE(QApplication::clipboard()->text(), expected);
    }

    // A field longer than a cell shows shows its start and the mark that it is
    // cut, the record's other fields as they are; a record too large to copy is
    // said so, the others copied.
    void aLongFieldIsShownCutAndALargeRecordIsNotCopied() {
        OpenWindow o;
        const QByteArray longField(100 << 10, 'x');
        QVERIFY(o.open("Ann," + longField + ",Leeds\r\nBob,Annan,York\r\n"));
        const GridModel& model = *o.w.gridModel();
        const QString cut = model.cell(0, 1);
        QCOMPARE(cut,
                 QString(qsizetype(RecordCells::kCellBytes), u'x') + QChar(RecordCells::kCutMark));
        QVERIFY(!model.data(o.index(0, 1), Qt::ToolTipRole).toString().isEmpty());
        QCOMPARE(model.cell(0, 0), QString("Ann"));
        QCOMPARE(model.cell(0, 2), QString("Leeds"));
        // The limit is static and so shared by the tests in this program. It is lowered to 51,200
        // bytes, below the first record's 102,410 without its line end, and put back before the
        // comparisons, since a failing one returns at once and would leave it lowered.
        const std::size_t most = GridModel::mostCopiedRecordBytes;
        GridModel::mostCopiedRecordBytes = 50 << 10;
        QApplication::clipboard()->setText("before");
        o.select(0, 0, 0, 2);
        QTest::keyClick(o.w.strgrd, Qt::Key_C, Qt::ControlModifier);
        o.select(1, 0, 1, 2);
        QTest::keyClick(o.w.strgrd, Qt::Key_C, Qt::ControlModifier);
        GridModel::mostCopiedRecordBytes = most;
        // One message for two copies: the large record is refused, and the second copy goes
        // through without a word.
        QCOMPARE(o.env.messages.size(), 1);
        QVERIFY2(o.env.messages[0].text.contains("too large to copy"),
                 qPrintable(o.env.messages[0].text));
        QCOMPARE(QApplication::clipboard()->text(), QString("Bob\tAnnan\tYork"));
    }

    void aMillionRowsAreCopiedMoreAreRefused() {
        OpenWindow o;
        // One row more than may be copied, so the same file serves for both sides of the limit.
        QVERIFY(o.open(QByteArray("x,y,z\n").repeated(GridTools::kMostCopiedRows + 1)));
        o.select(0, 1, GridTools::kMostCopiedRows - 1, 2);
        QApplication::clipboard()->clear();
        QTest::keyClick(o.w.strgrd, Qt::Key_C, Qt::ControlModifier);
        const QString text = QApplication::clipboard()->text();
        // A row gives four characters, y, tab, z and line feed, and the last row has no line feed.
        // Two rows would give 2 * 4 - 1 = 7.
        QCOMPARE(text.size(), GridTools::kMostCopiedRows * 4 - 1);
        QVERIFY(text.startsWith("y\tz\ny\tz\n"));
        QVERIFY(o.env.messages.isEmpty());
        QTest::keyClick(o.w.strgrd, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(o.w.strgrd, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(o.env.messages.size(), 1);
        QCOMPARE(o.env.messages[0].kind, MessageKind::Warning);
        // The numbers are written by the default locale, so the expected text follows whatever
        // digit grouping is in use where the test runs.
        QCOMPARE(o.env.messages[0].text, QLocale().toString(GridTools::kMostCopiedRows + 1) +
                                             " rows are selected; at most " +
                                             QLocale().toString(GridTools::kMostCopiedRows) +
                                             " rows can be copied at once.");
        // A refused copy must leave the clipboard as the last good copy filled it.
        QCOMPARE(QApplication::clipboard()->text(), text);
    }

    // Selected cells are drawn in the selection colours on the banded rows too; a
    // dark palette keeps its own bands, where the cream and yellow would not read.
    void selectionAndBandsFollowThePalette_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void selectionAndBandsFollowThePalette() {
        QFETCH(bool, dark);
        // Declared before the window so that the palette is in place when the window is built and
        // is put back after the window is gone. The light case holds a null pointer and changes
        // nothing.
        const std::unique_ptr<PaletteForTest> palette(dark ? new PaletteForTest(darkPalette())
                                                           : nullptr);
        OpenWindow o;
        QVERIFY(o.open(kPeople));
        o.select(1, 0, 2, 0);
        // NoUpdate moves the current cell away without touching the selection, so the marking of
        // the current cell can't colour the pixels compared below.
        o.w.strgrd->selectionModel()->setCurrentIndex(o.index(3, 2), QItemSelectionModel::NoUpdate);
        const QImage image = o.w.strgrd->viewport()->grab().toImage();
        // Takes a pixel two in from the lower right corner of the cell, clear of the grid line and
        // of these short texts, which would give another colour than the background.
        const auto colourOf = [&](int row, int column) {
            const QRect cell = o.w.strgrd->visualRect(o.index(row, column));
            return image.pixelColor(cell.right() - 2, cell.bottom() - 2);
        };
        const QPalette shown = o.w.strgrd->palette();
        // Rows 1 and 2 fall on different bands, so together they show that the selection colour
        // covers both. Rows 0 and 1 then give the two bands in cells that aren't selected.
        QCOMPARE(colourOf(1, 0), shown.color(QPalette::Active, QPalette::Highlight));
        QCOMPARE(colourOf(2, 0), shown.color(QPalette::Active, QPalette::Highlight));
        QCOMPARE(colourOf(0, 1), dark ? darkPalette().color(QPalette::Base) : GridDelegate::kCream);
        QCOMPARE(colourOf(1, 1),
                 dark ? darkPalette().color(QPalette::AlternateBase) : GridDelegate::kLightYellow);
    }

    void findGoesFromCellToCell() {
        OpenWindow o;
        QVERIFY(o.open(kPeople));
        QVERIFY(!o.w.findBar()->isVisible());
        QTest::keyClick(o.w.strgrd, Qt::Key_F, Qt::ControlModifier);
        QVERIFY(o.w.findBar()->isVisible());
        QLineEdit* text = o.w.findBar()->textBox();
        QCOMPARE(QApplication::focusWidget(), text);
        QTest::keyClicks(text, "ann");
        // The search begins after the current cell: (0,0) holds Ann too, yet the first hit is
        // (1,1). F3 goes on to (3,1) and then round to (0,0), and Shift+F3 from there goes
        // backwards round to (3,1).
        QVERIFY(o.search([&] { QTest::keyClick(text, Qt::Key_Return); }));
        QCOMPARE(at(o.current()), QList<int>({1, 1}));
        QCOMPARE(o.status(), QString());
        QVERIFY(o.search([&] { QTest::keyClick(o.w.strgrd, Qt::Key_F3); }));
        QCOMPARE(at(o.current()), QList<int>({3, 1}));
        QVERIFY(o.search([&] { QTest::keyClick(o.w.strgrd, Qt::Key_F3); }));
        QCOMPARE(at(o.current()), QList<int>({0, 0}));
        QCOMPARE(o.status(), QString("Reached the end; went on from the top"));
        QVERIFY(o.search([&] { QTest::keyClick(o.w.strgrd, Qt::Key_F3, Qt::ShiftModifier); }));
        QCOMPARE(at(o.current()), QList<int>({3, 1}));
        QCOMPARE(o.status(), QString("Reached the top; went on from the end"));
        QVERIFY(o.w.strgrd->selectionModel()->isSelected(o.index(3, 1)));
        o.w.findBar()->findChild<QCheckBox*>()->setChecked(true); // match case
        // The text is changed in the box without Return, and F3 in the grid has to take up the new
        // text and the case setting. The current cell is still (3,1), so the next hit is again
        // past the end, at (0,0).
        text->setText("Ann");
        QVERIFY(o.search([&] { QTest::keyClick(o.w.strgrd, Qt::Key_F3); }));
        QCOMPARE(at(o.current()), QList<int>({0, 0}));
        QCOMPARE(o.status(), QString("Reached the end; went on from the top"));
        text->setText("zebra");
        QVERIFY(o.search([&] { QTest::keyClick(o.w.strgrd, Qt::Key_F3); }));
        QCOMPARE(o.status(), QString("\"zebra\" was not found"));
        QCOMPARE(at(o.current()), QList<int>({0, 0}));
        QTest::keyClick(text, Qt::Key_Escape);
        QVERIFY(!o.w.findBar()->isVisible());
        QCOMPARE(QApplication::focusWidget(), o.w.strgrd);
    }

    void findLooksInTheChosenColumn() {
        OpenWindow o;
        QVERIFY(o.open(kPeople));
        QTest::keyClick(o.w.strgrd, Qt::Key_F, Qt::ControlModifier);
        auto* column = o.w.findBar()->findChild<QComboBox*>();
        // Four entries for three columns: one stands before them, so a column's caption is found
        // one place further on. Town is column 2 of the grid and entry 3 here.
        QCOMPARE(column->count(), 4);
        QCOMPARE(column->itemText(3), QString("Town"));
        column->setCurrentIndex(3);
        o.w.findBar()->textBox()->setText("b");
        // Without the chosen column the first hit would be Bob in (1,0), so landing on Bath in
        // (3,2) shows that the other columns were passed over.
        QVERIFY(o.search([&] { QTest::keyClick(o.w.findBar()->textBox(), Qt::Key_Return); }));
        QCOMPARE(at(o.current()), QList<int>({3, 2}));
    }

    // A search through many rows runs while the window goes on taking events, and
    // can be cancelled.
    void aLongSearchCanBeCancelled() {
        OpenWindow o;
        QVERIFY(o.startLongSearch());
        QSignalSpy ended(o.w.gridTools(), &GridTools::searchEnded);
        QPushButton* cancel = nullptr;
        for (QPushButton* button : o.w.findBar()->findChildren<QPushButton*>()) {
            if (button->text() == "Cancel")
                cancel = button;
        }
        // QTRY_VERIFY handles events while it waits, so the button may appear some time after the
        // search began.
        QTRY_VERIFY(cancel->isVisible());
        QTest::keyClick(o.w.strgrd, Qt::Key_End, Qt::ControlModifier); // the grid still moves
        // The file has 3'000'001 rows, so its last index is 3'000'000. The same row is checked
        // again after the cancelling, which must not move the current cell.
        QCOMPARE(o.currentRow(), 3'000'000);
        QTest::mouseClick(cancel, Qt::LeftButton);
        QVERIFY(ended.count() > 0 || ended.wait(20000));
        QCOMPARE(o.status(), QString("Search cancelled"));
        QCOMPARE(o.currentRow(), 3'000'000);
    }

    // Opening another file stops a search through the one shown, which would
    // otherwise keep it in memory.
    void openingAFileStopsASearch() {
        OpenWindow o;
        QVERIFY(o.startLongSearch());
        QSignalSpy ended(o.w.gridTools(), &GridTools::searchEnded);
        openFile(o.w, o.env, o.env.writeFile("small.csv", kPeople));
        // Checked without waiting: the search counts as stopped as soon as the new file is open.
        // Its searchEnded signal may still come later, and neither the status nor the current cell
        // may then change.
        QVERIFY(!o.w.gridTools()->searching());
        QCOMPARE(o.w.gridModel()->rowCount(), 4);
        QVERIFY(ended.count() > 0 || ended.wait(20000));
        QCOMPARE(o.status(), QString());
        QCOMPARE(at(o.current()), QList<int>({0, 0}));
    }

    void goToRow() {
        OpenWindow o;
        QVERIFY(o.open(kPeople));
        o.w.strgrd->setCurrentIndex(o.index(0, 2));
        QString label;
        // The key press doesn't return while the dialog is open, so the second function works on
        // the dialog in the meantime. The label is kept and compared afterwards, because a
        // comparison failing in there would return before accept.
        whileModalOpen<QInputDialog>(
            [&] { QTest::keyClick(o.w.strgrd, Qt::Key_G, Qt::ControlModifier); },
            [&label](QInputDialog& dialog) {
                label = dialog.labelText();
                dialog.setIntValue(4);
                dialog.accept();
            });
        QCOMPARE(label, QString("Row number (1 to 4):"));
        // Rows are counted from 1 in the dialog and from 0 in the model, so 4 leads to index 3.
        // The column stays the one that was current, 2.
        QCOMPARE(at(o.current()), QList<int>({3, 2}));
    }

    void zoomChangesTheFontAndTheWidths() {
        OpenWindow o;
        QVERIFY(o.open(kPeople));
        const int fontPixels = o.w.strgrd->font().pixelSize();
        const int rowHeight = o.w.strgrd->rowHeight(0);
        const int width = o.w.strgrd->columnWidth(1);
        QTest::keyClick(o.w.strgrd, Qt::Key_Plus, Qt::ControlModifier);
        QCOMPARE(o.w.gridTools()->zoomPercent(), 110);
        QVERIFY(o.w.strgrd->font().pixelSize() > fontPixels);
        QVERIFY(o.w.strgrd->rowHeight(0) > rowHeight);
        // Widths are scaled from the unzoomed ones and rounded: 84 would become 92.4 and so 92.
        // Ctrl+0 must then bring back the exact numbers from before.
        QCOMPARE(o.w.strgrd->columnWidth(1), qRound(width * 1.1));
        QTest::keyClick(o.w.strgrd, Qt::Key_0, Qt::ControlModifier);
        QCOMPARE(o.w.strgrd->font().pixelSize(), fontPixels);
        QCOMPARE(o.w.strgrd->rowHeight(0), rowHeight);
        QCOMPARE(o.w.strgrd->columnWidth(1), width);
        QTest::keyClick(o.w.strgrd, Qt::Key_Minus, Qt::ControlModifier);
        QCOMPARE(o.w.gridTools()->zoomPercent(), 90);
        // An ordinary wheel notch is 120 units, so 240 stands for two of them and takes the zoom
        // from 90 to 110, ten per notch. The event goes to the viewport, which is what lies under
        // the mouse.
        QWheelEvent wheel(QPointF(5, 5), o.w.strgrd->viewport()->mapToGlobal(QPointF(5, 5)),
                          QPoint(), QPoint(0, 240), Qt::NoButton, Qt::ControlModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(o.w.strgrd->viewport(), &wheel);
        QCOMPARE(o.w.gridTools()->zoomPercent(), 110);
        // A file opened now is measured at this zoom: wider than before, its
        // caption whole beside the sort indicator.
        openFile(o.w, o.env, o.env.filePath("books.csv"));
        QVERIFY(o.w.strgrd->columnWidth(1) > width);
        QVERIFY(o.w.strgrd->columnWidth(1) >=
                ColumnFit::captionNeeds(*o.w.strgrd->horizontalHeader(), o.model()->caption(1)));
    }
};

// Builds the QApplication that the widgets need and runs the test class. The include after it
// brings in the generated meta-object code, which a Q_OBJECT class in a .cpp file can't do
// without.
QTEST_MAIN(TestGridTools)
#include "tst_gridtools.moc"
