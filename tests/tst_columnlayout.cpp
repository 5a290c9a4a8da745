// The grid's columns as the user lays them out: hidden through the caption's
// menu or the list of columns, moved by dragging captions; copy, export and
// find going through the columns as shown.

#include "MenuDriver.h"
#include "QuorvelMain.h"
#include "TestEnvironment.h"
#include "ui/ColumnLayout.h"
#include "ui/ColumnsDialog.h"
#include "ui/ExportDialog.h"
#include "ui/FindBar.h"
#include "ui/GridModel.h"
#include "ui/GridOrder.h"
#include "ui/GridTools.h"
#include "WindowFixture.h"

#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QWheelEvent>

using namespace MainWindowDriver;
using namespace MenuDriver;

namespace {

const QStringList kCaptions{"Name", "Town", "Age", "Code"};
const QList<QStringList> kRows{
    {"Ann", "Leeds", "31", "A1"}, {"Bob", "York", "45", "Ann"}, {"Cy", "Ann Arbor", "27", "C3"}};

QByteArray fileOf(const QList<QStringList>& rows) {
    QByteArray bytes;
    for (const QStringList& row : rows)
        bytes += row.join(u',').toUtf8() + "\n";
    return bytes;
}

void writePeople(const TestEnvironment& env) {
    env.writeTypeList("People\r\n");
    env.writeDescription("People", "[General]\r\nNumCols=4\r\nDelimiter=,\r\n[ColNames]\r\n"
                                   "ElCaption1=Name\r\nElCaption2=Town\r\nElCaption3=Age\r\n"
                                   "ElCaption4=Code\r\n");
}

// The window with the People type's file open.
struct LayoutWindow : WindowFixture {
    LayoutWindow() : WindowFixture(writePeople) {}
    ~LayoutWindow() {
        ExportDialog::hook = nullptr;
        ColumnsDialog::hook = nullptr;
    }

    bool open() {
        if (!showWithType())
            return false;
        openBytes("people.csv", fileOf(kRows));
        return model()->file() != nullptr;
    }
    QHeaderView* header() const { return w.strgrd->horizontalHeader(); }
    ColumnLayout* layout() const { return w.gridTools()->columnLayout(); }
    QPoint captionCentre(int column, const QHeaderView* captions = nullptr) const {
        captions = captions ? captions : header();
        return {captions->sectionViewportPosition(column) + captions->sectionSize(column) / 2,
                captions->height() / 2};
    }
    // Opens the caption's menu of column with a right click and picks text;
    // false when the menu did not come up or had no such entry enabled.
    bool chooseInMenu(int column, const QString& text) {
        bool chosen = false;
        const QPoint at = captionCentre(column);
        const bool opened = whileMenuOpen(
            [&] {
                QContextMenuEvent click(QContextMenuEvent::Mouse, at,
                                        header()->viewport()->mapToGlobal(at));
                QApplication::sendEvent(header()->viewport(), &click);
            },
            [&](QMenu& menu) {
                QAction* action = entry(menu, text);
                chosen = action && action->isEnabled();
                menu.close();
                if (chosen)
                    action->trigger();
            });
        // The offscreen platform leaves the closed menu the active window.
        QApplication::setActiveWindow(&w);
        return opened && chosen;
    }
    // Drags column's caption onto another's, which it takes the place of; on
    // the grid's captions unless told which.
    void dragCaption(int column, int onto, QHeaderView* captions = nullptr) {
        captions = captions ? captions : header();
        QWidget* sections = captions->viewport();
        const QPoint from = captionCentre(column, captions);
        // Past the middle of the other caption, in the direction of the move.
        const QPoint centre = captionCentre(onto, captions);
        const int quarter = captions->sectionSize(onto) / 4;
        const QPoint to = centre + QPoint(from.x() < centre.x() ? quarter : -quarter, 0);
        QTest::mousePress(sections, Qt::LeftButton, {}, from);
        for (int step = 1; step <= 8; ++step)
            QTest::mouseMove(sections, from + (to - from) * step / 8);
        QTest::mouseRelease(sections, Qt::LeftButton, {}, to);
    }
    QStringList shownCaptions() const {
        QStringList out;
        for (const int c : layout()->shownColumns())
            out << model()->caption(c);
        return out;
    }
    QString copyAll() {
        QApplication::clipboard()->clear();
        w.strgrd->selectAll();
        action("Copy with C&aptions")->trigger();
        return QApplication::clipboard()->text();
    }
    QByteArray exportAll() {
        ExportDialog::hook = [](const ExportChoice&) {
            return ExportChoice{ExportFormat::Csv, true, false};
        };
        env.saveAnswers.append(env.filePath("out.csv"));
        QTest::keyClick(w.strgrd, Qt::Key_E, Qt::ControlModifier);
        return env.readFile("out.csv");
    }
};

// The rows as they read under captions shown, the plain way: each row's cells
// picked by the captions' places in the file.
QList<QStringList> picked(const QStringList& shown) {
    QList<QStringList> out{shown};
    for (const QStringList& row : kRows) {
        QStringList cells;
        for (const QString& caption : shown)
            cells << row[kCaptions.indexOf(caption)];
        out << cells;
    }
    return out;
}

QString joined(const QList<QStringList>& rows, QChar between) {
    QStringList lines;
    for (const QStringList& row : rows)
        lines << row.join(between);
    return lines.join(u'\n');
}

} // namespace

class TestColumnLayout : public QObject {
    Q_OBJECT
private slots:
    // Columns hidden through the caption's menu and moved by their captions
    // are what copy and export give, in the order shown.
    void copyAndExportFollowTheColumnsShown_data() {
        QTest::addColumn<QStringList>("hide");         // by caption, through the menu
        QTest::addColumn<QList<QStringList>>("drags"); // a caption dropped on another
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("one hidden")
            << QStringList{"Town"} << QList<QStringList>{} << QStringList{"Name", "Age", "Code"};
        QTest::newRow("two hidden, the first among them")
            << QStringList{"Name", "Age"} << QList<QStringList>{} << QStringList{"Town", "Code"};
        QTest::newRow("the last moved first")
            << QStringList{} << QList<QStringList>{{"Code", "Name"}}
            << QStringList{"Code", "Name", "Town", "Age"};
        QTest::newRow("moved and hidden")
            << QStringList{"Town"} << QList<QStringList>{{"Name", "Code"}, {"Age", "Code"}}
            << QStringList{"Code", "Age", "Name"};
    }
    void copyAndExportFollowTheColumnsShown() {
        QFETCH(QStringList, hide);
        QFETCH(QList<QStringList>, drags);
        QFETCH(QStringList, shown);
        LayoutWindow f;
        QVERIFY(f.open());
        for (const QStringList& drag : drags)
            f.dragCaption(int(kCaptions.indexOf(drag[0])), int(kCaptions.indexOf(drag[1])));
        for (const QString& caption : hide)
            QVERIFY(f.chooseInMenu(int(kCaptions.indexOf(caption)), "&Hide Column"));
        QCOMPARE(f.shownCaptions(), shown);
        QCOMPARE(f.copyAll(), joined(picked(shown), u'\t'));
        QCOMPARE(f.exportAll(), joined(picked(shown), u',').toUtf8() + "\n");
        QCOMPARE(f.env.messages.size(), 0);
    }

    // A block of the columns as shown: a column moved between two others is
    // copied between them; a hidden one between them is left out.
    void aBlockCopiesThePlacesBetween() {
        LayoutWindow f;
        QVERIFY(f.open());
        f.dragCaption(3, 1); // Code now stands between Name and Town
        QCOMPARE(f.shownCaptions(), (QStringList{"Name", "Code", "Town", "Age"}));
        QVERIFY(f.chooseInMenu(1, "&Hide Column"));
        // From Name to Age on the first row, as the user drags across it.
        QItemSelection block;
        block.select(f.model()->index(0, 0), f.model()->index(0, 0));
        block.select(f.model()->index(0, 2), f.model()->index(0, 3));
        f.w.strgrd->selectionModel()->select(block, QItemSelectionModel::ClearAndSelect);
        QApplication::clipboard()->clear();
        f.action("&Copy")->trigger();
        QCOMPARE(QApplication::clipboard()->text(), QString("Ann\tA1\t31"));
    }

    // Find goes through the columns as shown and passes over hidden ones.
    void findGoesThroughTheColumnsShown() {
        LayoutWindow f;
        QVERIFY(f.open());
        QVERIFY(f.chooseInMenu(1, "&Hide Column")); // Town, which holds "Ann Arbor"
        f.dragCaption(3, 0);                        // Code first: Bob's "Ann" comes first
        const auto search = [&f] {
            QSignalSpy ended(f.w.gridTools(), &GridTools::searchEnded);
            QTest::keyClick(f.w.strgrd, Qt::Key_F3);
            return ended.count() > 0 || ended.wait(20000);
        };
        f.w.findBar()->textBox()->setText("ann");
        QList<QList<int>> found;
        for (int i = 0; i < 3; ++i) {
            QVERIFY(search());
            found << QList<int>{f.current().row(), f.current().column()};
        }
        // From Ann's row: Bob's Code, then round to Ann's own Name; never Town.
        QCOMPARE(found, (QList<QList<int>>{{1, 3}, {0, 0}, {1, 3}}));

        // The find bar offers the columns shown, in their order; the one chosen
        // is searched alone, and stays chosen while it is shown.
        auto* inColumn = f.w.findBar()->findChild<QComboBox*>();
        QStringList offered;
        for (int i = 0; i < inColumn->count(); ++i)
            offered << inColumn->itemText(i);
        QCOMPARE(offered, QStringList({"All Columns", "Code", "Name", "Age"}));
        inColumn->setCurrentIndex(1);
        QVERIFY(search());
        QCOMPARE(f.current(), f.model()->index(1, 3));
        QVERIFY(f.chooseInMenu(0, "&Hide Column")); // Name
        QCOMPARE(inColumn->currentText(), QString("Code"));
        QCOMPARE(inColumn->count(), 3);
    }

    // The list of every column: boxes hide and show, the filter box narrows the
    // list, and none ticked is refused.
    void theListOfColumnsHidesAndShows() {
        LayoutWindow f;
        QVERIFY(f.open());
        f.dragCaption(2, 0); // Age first
        QStringList listed;
        bool refused = false;
        ColumnsDialog::hook = [&](ColumnsDialog& dialog) {
            QListWidget* list = dialog.list();
            for (int i = 0; i < list->count(); ++i)
                listed << list->item(i)->text();
            dialog.filterBox()->setText("o"); // Town and Code
            QStringList visible;
            for (int i = 0; i < list->count(); ++i) {
                if (!list->item(i)->isHidden())
                    visible << list->item(i)->text();
            }
            if (visible != QStringList{"Town", "Code"})
                return false;
            for (int i = 0; i < list->count(); ++i)
                list->item(i)->setCheckState(Qt::Unchecked);
            refused = !dialog.okButton()->isEnabled();
            dialog.filterBox()->clear();
            QTest::mouseClick(dialog.showAllButton(), Qt::LeftButton);
            list->item(1)->setCheckState(Qt::Unchecked); // Name
            list->item(3)->setCheckState(Qt::Unchecked); // Code
            return dialog.okButton()->isEnabled();
        };
        QVERIFY(f.chooseInMenu(0, "Co&lumns..."));
        QCOMPARE(listed, (QStringList{"Age", "Name", "Town", "Code"}));
        QVERIFY(refused);
        QCOMPARE(f.shownCaptions(), (QStringList{"Age", "Town"}));
        QVERIFY(f.chooseInMenu(2, "&Show All Columns"));
        QCOMPARE(f.shownCaptions(), (QStringList{"Age", "Name", "Town", "Code"}));
    }

    // Hiding stops at the last column shown.
    void oneColumnAlwaysStaysShown() {
        LayoutWindow f;
        QVERIFY(f.open());
        for (int c = 0; c < 3; ++c)
            QVERIFY(f.chooseInMenu(c, "&Hide Column"));
        QCOMPARE(f.shownCaptions(), QStringList{"Code"});
        QVERIFY(!f.chooseInMenu(3, "&Hide Column"));
        f.layout()->setHidden({true, true, true, true});
        QCOMPARE(f.layout()->shownColumns().size(), std::size_t(1));
    }

    // The layout is kept per type and comes back when a file of the type is
    // opened again; a type that has lost a column keeps what still applies.
    void theLayoutComesBackForTheSameType_data() {
        QTest::addColumn<int>("columnsThen");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<int>("frozen");
        QTest::newRow("same type") << 4 << QStringList{"Code", "Age", "Name"} << 1;
        QTest::newRow("a column fewer") << 3 << QStringList{"Age", "Name"} << 1;
    }
    void theLayoutComesBackForTheSameType() {
        QFETCH(int, columnsThen);
        QFETCH(QStringList, shown);
        QFETCH(int, frozen);
        LayoutWindow f;
        QVERIFY(f.open());
        f.dragCaption(0, 3);                        // Name last
        f.dragCaption(2, 1);                        // Age before Town
        QVERIFY(f.chooseInMenu(1, "&Hide Column")); // Town
        f.dragCaption(3, 2);                        // Code first
        QVERIFY(f.chooseInMenu(3, "&Freeze Columns Up to Here"));
        QCOMPARE(f.shownCaptions(), (QStringList{"Code", "Age", "Name"}));
        QCOMPARE(f.layout()->frozenCount(), 1);
        if (columnsThen == 3)
            f.env.writeDescription("People", "[General]\r\nNumCols=3\r\nDelimiter=,\r\n"
                                             "[ColNames]\r\nElCaption1=Name\r\n"
                                             "ElCaption2=Town\r\nElCaption3=Age\r\n");
        TfQuorvel again;
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        QVERIFY(chooseType(again, 0));
        openFile(again, f.env, f.env.filePath("people.csv"));
        QVERIFY(again.gridModel()->file());
        const ColumnLayout* layout = again.gridTools()->columnLayout();
        QStringList captions;
        for (const int c : layout->shownColumns())
            captions << again.gridModel()->caption(c);
        QCOMPARE(captions, shown);
        QCOMPARE(layout->frozenCount(), frozen);
    }

    // The frozen columns stand where they are, right of the row numbers, while
    // the others scroll sideways under them; rows scroll together, as high as
    // the grid's.
    void frozenColumnsStayWhileTheOthersScroll() {
        LayoutWindow f;
        QVERIFY(f.showWithType());
        QList<QStringList> rows;
        for (int r = 0; r < 200; ++r)
            rows << QStringList{QString("n%1").arg(r), QString(40, u't') + QString::number(r),
                                QString(40, u'a'), QString(40, u'c')};
        f.openBytes("people.csv", fileOf(rows));
        f.w.resize(500, 400);
        QTest::qWait(50);
        QTableView* grid = f.w.strgrd;
        QVERIFY(grid->horizontalScrollBar()->maximum() > 0);
        QVERIFY(f.chooseInMenu(1, "&Freeze Columns Up to Here"));
        QCOMPARE(f.layout()->frozenCount(), 2);
        QTableView* frozen = grid->findChild<QTableView*>("frozenColumns");
        QVERIFY(frozen && frozen->isVisible());
        QTest::qWait(10);
        QCOMPARE(frozen->geometry().left(), grid->viewport()->geometry().left());
        QCOMPARE(frozen->width(), grid->columnWidth(0) + grid->columnWidth(1));
        QCOMPARE(frozen->rowHeight(0), grid->rowHeight(0));
        // The first column's cell is seen in the frozen view wherever the grid scrolls.
        const QPoint inFirst(grid->columnWidth(0) / 2, frozen->rowHeight(0) / 2);
        grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum());
        grid->verticalScrollBar()->setValue(50);
        QCOMPARE(frozen->verticalScrollBar()->value(), 50);
        const QModelIndex seen = frozen->indexAt(inFirst);
        QCOMPARE(seen.column(), 0);
        QCOMPARE(seen.row(), grid->rowAt(inFirst.y()));
        QVERIFY(grid->columnAt(inFirst.x()) != 0); // the grid itself has scrolled on
        // Going left from the last column stops short of hiding a cell under the view.
        grid->setCurrentIndex(f.model()->index(50, 3));
        QTest::keyClick(grid, Qt::Key_Left);
        QTRY_VERIFY(grid->visualRect(grid->currentIndex()).left() >= frozen->width());
        QCOMPARE(f.current().column(), 2);
        // Ctrl and the wheel over the frozen cells zoom, as over the others.
        QWheelEvent wheel(QPointF(5, 5), frozen->viewport()->mapToGlobal(QPointF(5, 5)), QPoint(),
                          QPoint(0, 120), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase,
                          false);
        const int zoom = f.w.gridTools()->zoomPercent();
        QApplication::sendEvent(frozen->viewport(), &wheel);
        QVERIFY(f.w.gridTools()->zoomPercent() > zoom);
        // A selection dragged from a frozen cell out over the others takes them in.
        const int row = frozen->rowAt(frozen->rowHeight(0) / 2) + 1;
        QWidget* cells = frozen->viewport();
        const QPoint press(grid->columnWidth(0) / 2, frozen->rowViewportPosition(row) + 2);
        const QPoint over = cells->mapFromGlobal(
            grid->viewport()->mapToGlobal(grid->visualRect(f.model()->index(row + 1, 3)).center()));
        QVERIFY(over.x() > frozen->width());
        QTest::mousePress(cells, Qt::LeftButton, {}, press);
        QCoreApplication::processEvents(); // the grid scrolled back, as before the press
        QTest::mouseMove(cells, over);
        QTest::mouseRelease(cells, Qt::LeftButton, {}, over);
        for (int c = 0; c < 4; ++c) {
            QVERIFY(grid->selectionModel()->isSelected(f.model()->index(row, c)));
            QVERIFY(grid->selectionModel()->isSelected(f.model()->index(row + 1, c)));
        }
        // A frozen caption dragged onto another moves its column among them.
        f.dragCaption(1, 0, frozen->horizontalHeader());
        QCOMPARE(f.shownCaptions().mid(0, 2), QStringList({"Town", "Name"}));
        QCOMPARE(frozen->horizontalHeader()->logicalIndex(0), 1);
        QCOMPARE(f.layout()->frozenCount(), 2);
        QVERIFY(f.chooseInMenu(0, "&Unfreeze Columns"));
        QVERIFY(!frozen->isVisible());
    }

    // The layout stays while the rows shown change under it: sorted, and the
    // grid's window of rows moved through a file longer than it.
    void theLayoutStaysAsTheRowsChange() {
        const WindowRows windowRows(100);
        LayoutWindow f;
        QVERIFY(f.showWithType());
        QList<QStringList> rows;
        for (int r = 0; r < 1000; ++r)
            rows << QStringList{QString("n%1").arg(r), "t", QString::number(r % 7), "c"};
        f.openBytes("people.csv", fileOf(rows));
        f.dragCaption(2, 0);
        QVERIFY(f.chooseInMenu(1, "&Hide Column"));
        QVERIFY(f.chooseInMenu(2, "&Freeze Columns Up to Here"));
        const ColumnLayout::Arrangement before = f.layout()->arrangement();
        QVERIFY(f.w.gridOrder()->sort(2, SortDirection::Descending));
        f.w.gridTools()->goToRow(900);
        QVERIFY(f.model()->windowStart() > 0);
        QCOMPARE(f.layout()->arrangement(), before);
        QCOMPARE(f.shownCaptions(), (QStringList{"Age", "Name", "Code"}));
    }

    // A double click on a caption's edge gives the column the width the grid
    // gave it for its contents.
    void aDoubleClickOnTheEdgeFitsTheColumn() {
        LayoutWindow f;
        QVERIFY(f.open());
        QHeaderView* header = f.header();
        const int fitted = header->sectionSize(1);
        header->resizeSection(1, 6);
        const QPoint edge(header->sectionViewportPosition(1) + header->sectionSize(1) - 1,
                          header->height() / 2);
        QTest::mouseDClick(header->viewport(), Qt::LeftButton, {}, edge);
        QCOMPARE(header->sectionSize(1), fitted);
    }
};

QTEST_MAIN(TestColumnLayout)
#include "tst_columnlayout.moc"
