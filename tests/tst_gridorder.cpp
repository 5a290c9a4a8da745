/*
 * Checks how the grid's rows are sorted by caption clicks and cut down by the filter bar, and that
 * the record count, the current cell, copying and finding go along with the rows shown. A test
 * opens a window with a type description written for it, loads a few bytes as a file, then sends
 * clicks and keys and reads the cells back through the model in shown order. Successive clicks on
 * one caption go up, down and back to file order, so a test's result depends on the clicks before
 * it. Sort and filter are separate states that combine, and opening another file clears both. The
 * work observer is static and outlives a window, so it has to be cleared after use.
 */
#include "core/work/LoadProgress.h"
#include "QuorvelMain.h"
#include "TestEnvironment.h"
#include "ui/FilterBar.h"
#include "ui/FindBar.h"
#include "ui/GridModel.h"
#include "ui/GridOrder.h"
#include "ui/GridTools.h"
#include "WindowFixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

using namespace MainWindowDriver;

namespace {

// The records are chosen for their edges: "Ann" and "ann" tie when case is ignored, Cy has no age,
// and the ages 12, 9, 100 and -1 come out differently as numbers than as text. Many expected lists
// below are worked out from these five rows, so a change here means changing those too.
const QByteArray kPeople = "Ann,12,Leeds\n"
                           "bob,9,York\n"
                           "Cy,,Hull\n"
                           "Émile,100,Bath\n"
                           "ann,-1,Ely\n";

// No delimiter key is given, and the tests rely on the fields splitting at commas all the same.
void writePeopleType(const TestEnvironment& env) {
    env.writeTypeList("People\r\n");
    env.writeDescription("People", "[General]\r\nNumCols=3\r\n[ColNames]\r\nElCaption1=Name\r\n"
                                   "ElCaption2=Age\r\nElCaption3=Town\r\n");
}

// A window on screen with a three-column type chosen and bytes open as its file.
struct OpenWindow : WindowFixture {
    OpenWindow() : WindowFixture(writePeopleType) {}
    explicit OpenWindow(const WriteTypes& writeTypes) : WindowFixture(writeTypes) {}
    // A failed check returns from its test at once, before any later line could clear the
    // observer. Clearing it here keeps a cancelling observer from reaching the tests that follow.
    ~OpenWindow() { GridOrder::workObserver = nullptr; }

    bool open(const QByteArray& bytes, const QString& name = "people.csv") {
        // The window is shown and its type chosen only on the first call, so a second call opens
        // another file in the same window with the sort and filter still set.
        if (!w.isVisible() && !showWithType())
            return false;
        openBytes(name, bytes);
        return true;
    }
    QHeaderView* header() const { return w.strgrd->horizontalHeader(); }
    // The first column names the record, so a test can follow a record wherever a sort or filter
    // moves it.
    QString currentText() const { return model()->cell(current().row(), 0); }
    // Clicks the middle of the section, away from the edges where a press would start a resize.
    // The position is the viewport's, so it holds when the header is scrolled sideways.
    void clickCaption(int column) {
        QHeaderView* h = header();
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                          QPoint(h->sectionViewportPosition(column) + h->sectionSize(column) / 2,
                                 h->height() / 2));
    }
    // Reads the rows as the model gives them now, sorted and filtered, not as they lie in the
    // file.
    QStringList column(int c) const {
        QStringList cells;
        for (int row = 0; row < model()->rowCount(); ++row)
            cells << model()->cell(row, c);
        return cells;
    }
    // Goes the user's way: Ctrl+Shift+F brings up the bar, the query is filled in, and Return in
    // the text box applies it. Column -1 stands for any column. Check boxes set beforehand count
    // in the query.
    void filter(const QString& text, int column = -1) {
        QTest::keyClick(w.strgrd, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
        w.filterBar()->setQuery(text, column);
        QTest::keyClick(w.filterBar()->textBox(), Qt::Key_Return);
    }
    void setCurrent(int row, int column) { w.strgrd->setCurrentIndex(model()->index(row, column)); }
    // A partly visible cell is enough. With no current cell the rectangle is empty and the answer
    // is false.
    bool currentIsInView() const {
        return w.strgrd->viewport()->rect().intersects(w.strgrd->visualRect(current()));
    }
};

// Numbers are written by the default locale, as the window does, so 2000 gets whatever digit
// grouping the machine uses.
QString rowsOf(int shown, int all) {
    return QLocale().toString(shown) + " of " + QLocale().toString(all) + " Rows";
}

// A window whose one type, "Prices", two columns split at semicolons, has the
// [General] keys given besides.
struct PricesWindow : OpenWindow {
    // The keys are appended straight after the [General] ones, so they fall in that section, and
    // each needs its own line end. The lambda holds its own copy of them.
    explicit PricesWindow(const QByteArray& keys)
        : OpenWindow([keys](const TestEnvironment& env) {
              env.writeTypeList("Prices\r\n");
              env.writeDescription("Prices", "[General]\r\nNumCols=2\r\nDelimiter=;\r\n" + keys);
          }) {}
};

} // namespace

// Each test makes its own window, so no sort, filter or current cell carries over from one to the
// next. The clipboard is shared, which is why it is cleared before a copy is checked.
class TestGridOrder : public QObject {
    Q_OBJECT

private slots:
    // A column of decimal commas sorts by value under a type that says so, and
    // as text under one that does not; blank lines are rows unless the type
    // leaves them out.
    void sortsNumbersAsTheTypeWritesThem_data() {
        QTest::addColumn<QByteArray>("keys");
        QTest::addColumn<QStringList>("ascending");
        QTest::newRow("decimal comma, blank lines left out")
            << QByteArray("DecimalSeparator=comma\r\nSkipBlankLines=1\r\n")
            << QStringList{"0,5", "1,5", "2,25", "10,75"};
        QTest::newRow("point groups, decimal comma")
            << QByteArray("DecimalSeparator=comma\r\nThousandsSeparator=point\r\n")
            << QStringList{"0,5", "1,5", "2,25", "10,75", ""};
        // As text "10,75" comes before "2,25", since "1" sorts before "2"; by value it would be
        // last.
        QTest::newRow("without the keys")
            << QByteArray() << QStringList{"0,5", "1,5", "10,75", "2,25", ""};
    }
    void sortsNumbersAsTheTypeWritesThem() {
        QFETCH(QByteArray, keys);
        QFETCH(QStringList, ascending);
        PricesWindow f(keys);
        QVERIFY(f.open("nuts;1,5\r\n\r\nfigs;10,75\r\nrice;2,25\r\nsalt;0,5\r\n", "prices.csv"));
        // The blank second line makes the difference: four rows when the type skips blank lines,
        // five when it does not.
        QCOMPARE(f.model()->rowCount(), ascending.size());
        f.clickCaption(1);
        QCOMPARE(f.column(1), ascending);
        f.clickCaption(1);
        QStringList descending = ascending;
        // A row with an empty cell stays last in both directions, so it is kept out of the
        // reversal: "0,5", "1,5", "2,25", "10,75", "" becomes "10,75", "2,25", "1,5", "0,5", "".
        std::reverse(descending.begin(), descending.end() - (ascending.last().isEmpty() ? 1 : 0));
        QCOMPARE(f.column(1), descending);
    }

    // A file with a title, two header lines and a total under its table shows
    // the records alone, captioned by the last header line; the lines left out
    // take no part in a sort.
    void linesLeftOutAreNoRows() {
        // SkipLines takes the title and the blank line, HeaderLines the next two, and FooterLines
        // the total, which leaves three records of the eight lines.
        PricesWindow f("HeaderLine=1\r\nSkipLines=2\r\nHeaderLines=2\r\nFooterLines=1\r\n");
        QVERIFY(f.open("Prices of the week\r\n\r\nin euros;per kilo\r\nitem;price\r\n"
                       "nuts;12\r\nfigs;9\r\nrice;3\r\nTotal;24\r\n",
                       "prices.csv"));
        QCOMPARE(f.model()->rowCount(), 3);
        QCOMPARE(f.w.lblRecCount->text(), QString("3 Rows"));
        QCOMPARE(f.model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(),
                 QString("item"));
        QCOMPARE(f.model()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(),
                 QString("price"));
        f.clickCaption(1);
        // Had the total stayed a row, its 24 would stand after 12 here.
        QCOMPARE(f.column(1), QStringList({"3", "9", "12"}));
        QCOMPARE(f.column(0), QStringList({"rice", "figs", "nuts"}));
    }

    // A file no type names, split at semicolons with decimal commas, opens under a
    // guessed type that reads them, and its column sorts by value.
    void guessedDecimalCommaSortsByValue() {
        OpenWindow f;
        QVERIFY(f.showWithType());
        f.w.openFileFrom(f.env.writeFile("prices.csv", "nuts;1,5\nfigs;10,75\nrice;2,25\n"),
                         QString());
        QVERIFY(f.w.cmbxFileType->currentText().endsWith("(guessed)"));
        // Sorted as text, "10,75" would come second, so this order shows that the guessed type
        // reads the comma as a decimal sign.
        f.clickCaption(1);
        QCOMPARE(f.column(1), QStringList({"1,5", "2,25", "10,75"}));
    }

    void clickingACaptionSorts_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("clicks");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("numbers up") << 1 << 1 << QStringList{"ann", "bob", "Ann", "Émile", "Cy"};
        // Cy's empty age stays at the end going down as well, so this is not simply the list above
        // reversed.
        QTest::newRow("numbers down") << 1 << 2 << QStringList{"Émile", "Ann", "bob", "ann", "Cy"};
        QTest::newRow("text up, case ignored, ties in file order")
            << 0 << 1 << QStringList{"Ann", "ann", "bob", "Cy", "Émile"};
        // Ties keep file order downwards too: Ann still comes before ann.
        QTest::newRow("text down") << 0 << 2 << QStringList{"Émile", "Cy", "bob", "Ann", "ann"};
        QTest::newRow("third click: file order")
            << 2 << 3 << QStringList{"Ann", "bob", "Cy", "Émile", "ann"};
    }
    void clickingACaptionSorts() {
        QFETCH(int, column);
        QFETCH(int, clicks);
        QFETCH(QStringList, names);
        OpenWindow o;
        QVERIFY(o.open(kPeople));
        for (int i = 0; i < clicks; ++i)
            o.clickCaption(column);
        QCOMPARE(o.column(0), names);
        // Section -1 means that no caption carries the indicator, as after the third click. The
        // direction has no meaning then and is checked only for one or two clicks.
        QCOMPARE(o.header()->sortIndicatorSection(), clicks == 3 ? -1 : column);
        if (clicks < 3)
            QCOMPARE(o.header()->sortIndicatorOrder(),
                     clicks == 1 ? Qt::AscendingOrder : Qt::DescendingOrder);
        // The caption sorts; it no longer selects its column.
        QVERIFY(!o.w.strgrd->selectionModel()->isColumnSelected(column));
        QCOMPARE(o.w.lblRecCount->text(), QString("5 Rows"));
    }

    // The current cell belongs to a record, not to a row number. Bob starts in row 1, goes to row
    // 2 by name (Ann, ann, bob) and to row 1 by age (-1, 9), while the column stays 2.
    void aSortKeepsTheCurrentRecord() {
        OpenWindow o;
        QVERIFY(o.open(kPeople));
        o.setCurrent(1, 2); // bob's town
        o.clickCaption(0);
        QCOMPARE(o.currentText(), QString("bob"));
        QCOMPARE(o.current().column(), 2);
        QCOMPARE(o.current().row(), 2);
        o.clickCaption(1);
        QCOMPARE(o.currentText(), QString("bob"));
        QCOMPARE(o.current().row(), 1);
    }

    void filterAndClearKeepTheCurrentRecord() {
        OpenWindow o;
        QByteArray bytes;
        // The second field runs through 0 to 6, so filtering it for "2" keeps records 2, 9, 16 and
        // so on up to 1997, which makes 286. Record 1500 is among them, as 1500 = 7 × 214 + 2.
        for (int i = 0; i < 2000; ++i)
            bytes += "r" + QByteArray::number(i) + "," + QByteArray::number(i % 7) + ",x\n";
        QVERIFY(o.open(bytes));
        QVERIFY(!o.w.filterBar()->isVisible());
        o.setCurrent(1500, 1); // r1500, 2
        o.filter("2", 1);
        QVERIFY(o.w.filterBar()->isVisible());
        QCOMPARE(o.model()->rowCount(), 286);
        QCOMPARE(o.w.lblRecCount->text(), rowsOf(286, 2000));
        QCOMPARE(o.currentText(), QString("r1500"));
        QVERIFY(o.currentIsInView());
        // In the filtered list r1500 is row 214, far enough down for scrolling to the top to hide
        // it.
        o.w.strgrd->scrollToTop();
        QVERIFY(!o.currentIsInView());
        QTest::mouseClick(o.w.filterBar()->findChild<QPushButton*>(), Qt::LeftButton); // show
        QTest::keyClick(o.w.strgrd, Qt::Key_Up);
        // One row up in the filtered list is seven records back in the file.
        QCOMPARE(o.currentText(), QString("r1493"));
        // Scrolled away again, so that the last check shows clearing the filter brings the current
        // cell back into view, now at row 1493 of 2000.
        o.w.strgrd->scrollToTop();
        o.action("C&lear Filter")->trigger();
        QCOMPARE(o.model()->rowCount(), 2000);
        QCOMPARE(o.w.lblRecCount->text(), QString("%L1 Rows").arg(2000)); // digits grouped
        QCOMPARE(o.currentText(), QString("r1493"));
        QVERIFY(o.currentIsInView());
    }

    // A record the filter leaves out gives way to the next one it shows.
    void aRecordFilteredOutGivesWayToTheNextShown() {
        OpenWindow o;
        QVERIFY(o.open(kPeople));
        o.setCurrent(1, 0); // bob
        // Bob's row has no "e" in any cell. Of the rows after it Cy's has none either, so the
        // current cell lands on Émile.
        o.filter("e");      // Leeds, Émile, Ely
        QCOMPARE(o.column(0), QStringList({"Ann", "Émile", "ann"}));
        QCOMPARE(o.currentText(), QString("Émile"));
        QCOMPARE(o.w.lblRecCount->text(), rowsOf(3, 5));
    }

    void filterChoices_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("column");
        QTest::addColumn<QList<bool>>("boxes"); // match case, pattern, whole cell
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("status");
        const QList<bool> none{false, false, false};
        QTest::newRow("any column") << "y" << -1 << none << QStringList{"bob", "Cy", "ann"} << "";
        QTest::newRow("one column") << "y" << 0 << none << QStringList{"Cy"} << "";
        QTest::newRow("match case")
            << "A" << 0 << QList<bool>{true, false, false} << QStringList{"Ann"} << "";
        QTest::newRow("pattern") << "^[ab]" << 0 << QList<bool>{false, true, false}
                                 << QStringList{"Ann", "bob", "ann"} << "";
        QTest::newRow("whole cell")
            << "ann" << -1 << QList<bool>{false, false, true} << QStringList{"Ann", "ann"} << "";
        // The pattern has to cover the cell from end to end: "Cy" is two characters long, while
        // "Ann" and "bob" only begin with a match.
        QTest::newRow("whole cell, pattern")
            << "[a-c]." << 0 << QList<bool>{false, true, true} << QStringList{"Cy"} << "";
        QTest::newRow("nothing matches")
            << "zebra" << -1 << none << QStringList{} << "No row matches";
    }
    void filterChoices() {
        QFETCH(QString, text);
        QFETCH(int, column);
        QFETCH(QList<bool>, boxes);
        QFETCH(QStringList, names);
        QFETCH(QString, status);
        OpenWindow o;
        QVERIFY(o.open(kPeople));
        // The boxes are found by their place among the bar's children, so that order must match
        // the one in the data. The count is checked first, as the loop indexes by it.
        const auto checkBoxes = o.w.filterBar()->findChildren<QCheckBox*>();
        QCOMPARE(checkBoxes.size(), boxes.size());
        for (int i = 0; i < boxes.size(); ++i)
            checkBoxes[i]->setChecked(boxes[i]);
        o.filter(text, column);
        QCOMPARE(o.column(0), names);
        QCOMPARE(o.w.filterBar()->status(), status);
    }

    // A caption that occurs once stands alone, a repeated one gets its column number in front, and
    // an empty one is replaced by the number. Numbers start at 1, and "All Columns" takes the
    // first entry, so a column's entry lies one past its index.
    void columnListsTellColumnsApart() {
        // Captions of a type described without them are all alike.
        QComboBox box;
        offerColumnsIn(&box, {"Name", "?", "?", "", "Town"});
        QStringList items;
        for (int i = 0; i < box.count(); ++i)
            items << box.itemText(i);
        QCOMPARE(items, QStringList({"All Columns", "Name", "Column 2: ?", "Column 3: ?",
                                     "Column 4", "Town"}));
    }

    void aPatternThatIsNotValidLeavesTheRows() {
        OpenWindow o;
        QVERIFY(o.open(kPeople));
        o.w.filterBar()->findChildren<QCheckBox*>()[1]->setChecked(true);
        // The bracket is never closed, so the pattern cannot be compiled. The filter is not
        // applied and the bar's status tells why.
        o.filter("(a");
        QCOMPARE(o.model()->rowCount(), 5);
        QVERIFY(o.w.filterBar()->status().startsWith("Not a valid regular expression"));
    }

    void filterByThisValue() {
        OpenWindow o;
        // A second record from Ely is added, so that the value picks out more than the record it
        // was taken from.
        QVERIFY(o.open(kPeople + "Dee,9,Ely\n"));
        o.setCurrent(4, 2); // Ely
        o.action("Filter by &This Value")->trigger();
        QVERIFY(o.w.filterBar()->isVisible());
        QCOMPARE(o.w.filterBar()->textBox()->text(), QString("Ely"));
        QCOMPARE(o.column(0), QStringList({"ann", "Dee"}));
        QCOMPARE(o.currentText(), QString("ann"));
        // Esc in the bar closes it, and the filter goes with it.
        QTest::keyClick(o.w.filterBar()->textBox(), Qt::Key_Escape);
        QVERIFY(!o.w.filterBar()->isVisible());
        // Six rows are the five people and the one added.
        QCOMPARE(o.model()->rowCount(), 6);
        QCOMPARE(o.currentText(), QString("ann"));
        QCOMPARE(QApplication::focusWidget(), o.w.strgrd);
    }

    // The value kept is the cell's exactly, whatever the bar's boxes were set to.
    void filterByThisValueKeepsCellsEqualToIt_data() {
        QTest::addColumn<int>("box"); // the bar's check box ticked before, -1 for none
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("kept");
        // Taken as a pattern, the value's brackets would form a group and no longer match the
        // brackets in the cells, and its dots would match the underscores in the second record.
        // Only records 1 and 7 equal it.
        QTest::newRow("pattern ticked, a value of pattern characters")
            << 1 << 0 << QStringList({"Telink (Shanghai) Co. Ltd.", "Telink (Shanghai) Co. Ltd."});
        // Record 4 differs only in case and record 5 only begins with the value, so a plain search
        // would have kept both.
        QTest::newRow("nothing ticked: no part, no other case")
            << -1 << 2 << QStringList({"Nokia", "Nokia"});
        QTest::newRow("case ticked") << 0 << 2 << QStringList({"Nokia", "Nokia"});
        // An empty value still filters: records 6 and 9 are kept, not all nine.
        QTest::newRow("an empty value keeps the empty cells") << -1 << 5 << QStringList({"", ""});
    }
    void filterByThisValueKeepsCellsEqualToIt() {
        QFETCH(int, box);
        QFETCH(int, row);
        QFETCH(QStringList, kept);
        OpenWindow o;
        QVERIFY(o.open("1,Telink (Shanghai) Co. Ltd.,x\n2,Telink (Shanghai) Co_ Ltd_,x\n"
                       "3,Nokia,x\n4,nokia,x\n5,Nokia Corporation,x\n6,,x\n"
                       "7,Telink (Shanghai) Co. Ltd.,x\n8,Nokia,x\n9,,x\n"));
        // Set before the action runs, to show that it does not go by the boxes as the user left
        // them.
        if (box >= 0)
            o.w.filterBar()->findChildren<QCheckBox*>()[box]->setChecked(true);
        o.setCurrent(row, 1);
        o.action("Filter by &This Value")->trigger();
        QCOMPARE(o.column(1), kept);
    }

    void aFilterAndASortCombine() {
        OpenWindow o;
        QVERIFY(o.open(kPeople));
        o.filter("n", 0); // Ann, ann
        o.clickCaption(1);
        QCOMPARE(o.column(0), QStringList({"ann", "Ann"}));
        // A new filter replaces the old one and its rows come in the sort already set: ages -1, 12
        // and 100.
        o.filter("e"); // Leeds, Émile, Ely
        QCOMPARE(o.column(0), QStringList({"ann", "Ann", "Émile"}));
        // This is the second click on the caption, since changing the filter does not start the
        // count of clicks again.
        o.clickCaption(1);
        QCOMPARE(o.column(0), QStringList({"Émile", "Ann", "ann"}));
        o.action("C&lear Filter")->trigger();
        // Without the filter all five rows follow the downward sort, with the empty age last.
        QCOMPARE(o.column(0), QStringList({"Émile", "Ann", "bob", "ann", "Cy"}));
        o.clickCaption(1);
        QCOMPARE(o.column(0), QStringList({"Ann", "bob", "Cy", "Émile", "ann"}));
    }

    void aCancelledSortOrFilterLeavesTheGrid() {
        OpenWindow o;
        QVERIFY(o.open(kPeople));
        o.clickCaption(0);
        o.setCurrent(3, 1);
        const QStringList before = o.column(0);
        // Cancels the work as soon as the observer is given its progress, so neither the sort nor
        // the filter below can finish.
        GridOrder::workObserver = [](LoadProgress& progress) { progress.cancel(); };
        o.clickCaption(1);
        QCOMPARE(o.column(0), before);
        // The click names column 1, so the indicator must be back on the column whose order the
        // rows still have.
        QCOMPARE(o.header()->sortIndicatorSection(), 0);
        QCOMPARE(o.header()->sortIndicatorOrder(), Qt::AscendingOrder);
        o.filter("e");
        QCOMPARE(o.column(0), before);
        QCOMPARE(o.w.lblRecCount->text(), QString("5 Rows"));
        QCOMPARE(o.current().row(), 3);
        QCOMPARE(o.current().column(), 1);
        GridOrder::workObserver = nullptr;
        // The cancelled click did not count: the next one on the first caption turns its upward
        // sort downward.
        o.clickCaption(0);
        QCOMPARE(o.column(0), QStringList({"Émile", "Cy", "bob", "Ann", "ann"}));
    }

    void copyAndFindFollowTheRowsShown() {
        OpenWindow o;
        QVERIFY(o.open(kPeople));
        o.clickCaption(1);
        o.filter("n", 0);
        QCOMPARE(o.column(0), QStringList({"ann", "Ann"}));
        // Two rows by two columns, so the copy must leave out the town and give the rows in shown
        // order, not file order.
        o.w.strgrd->selectionModel()->select(
            QItemSelection(o.model()->index(0, 0), o.model()->index(1, 1)),
            QItemSelectionModel::ClearAndSelect);
        QApplication::clipboard()->clear();
        QTest::keyClick(o.w.strgrd, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QString("ann\t-1\nAnn\t12"));
        o.setCurrent(0, 0);
        QTest::keyClick(o.w.strgrd, Qt::Key_F, Qt::ControlModifier);
        o.w.findBar()->textBox()->setText("e"); // Leeds and Ely are shown, Bath is not
        const auto findNext = [&] {
            // The spy is set up before the key is pressed, because the search may end during the
            // press. In that case the count is already above zero, and waiting for another signal
            // would run out the 20 seconds.
            QSignalSpy ended(o.w.gridTools(), &GridTools::searchEnded);
            QTest::keyClick(o.w.findBar()->textBox(), Qt::Key_Return);
            return ended.count() > 0 || ended.wait(20000);
        };
        QVERIFY(findNext());
        QCOMPARE(o.current(), o.model()->index(0, 2)); // Ely
        QVERIFY(findNext());
        QCOMPARE(o.current(), o.model()->index(1, 2)); // Leeds
        QVERIFY(findNext());
        // The third search has no match left below Leeds, so it goes round to Ely.
        QCOMPARE(o.current(), o.model()->index(0, 2));
        QCOMPARE(o.w.findBar()->status(), QString("Reached the end; went on from the top"));
    }

    void anotherFileOrTypeShowsEveryRowInFileOrder() {
        OpenWindow o;
        QVERIFY(o.open(kPeople));
        // Two clicks leave a downward sort, so that a leftover order or click count would show
        // after the next file opens.
        o.clickCaption(0);
        o.clickCaption(0);
        o.filter("n", 0);
        QVERIFY(o.open("x,1,a\ny,2,b\nz,3,c\n", "other.csv"));
        QCOMPARE(o.column(0), QStringList({"x", "y", "z"}));
        QCOMPARE(o.header()->sortIndicatorSection(), -1);
        QCOMPARE(o.w.lblRecCount->text(), QString("3 Rows"));
        QVERIFY(!o.w.filterBar()->isVisible());
        // The first click on the new file sorts upward, so the earlier clicks on this caption are
        // forgotten.
        o.clickCaption(0);
        QCOMPARE(o.header()->sortIndicatorOrder(), Qt::AscendingOrder);
        o.clickCaption(0);
        QCOMPARE(o.column(0), QStringList({"z", "y", "x"}));
        // Choosing a type clears the sort too, even the same type with the file still open.
        QVERIFY(chooseType(o.w, 0));
        QCOMPARE(o.header()->sortIndicatorSection(), -1);
    }
};

// The macro supplies main() with the QApplication that widgets need. The moc output is included
// below it because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_MAIN(TestGridOrder)
#include "tst_gridorder.moc"
