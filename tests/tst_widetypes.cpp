// Files of more fields than the describer lists in boxes: every field shown in
// the grid, found, filtered, sorted, copied and exported past the 27th; a wide
// type described from a sample, saved with its captions past the boxes and
// opened again; and a type of up to 27 fields saved as it always was.

#include "core/types/TypeStore.h"
#include "DescriberDriver.h"
#include "ui/ExportDialog.h"
#include "ui/FindBar.h"
#include "ui/GridOrder.h"
#include "ui/GridTools.h"
#include "ui/RowWindow.h"
#include "WindowFixture.h"

#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QSignalSpy>

using namespace DescriberDriver;

namespace {

// Field c (from 1) of row r (from 0): "r<r>c<c>"; with a header line, its
// field c is "H<c>".
QByteArray wideFile(int rows, int fields, bool header) {
    QByteArray text;
    const auto line = [&](const auto& field) {
        for (int c = 1; c <= fields; ++c)
            text += (c > 1 ? "," : "") + field(c);
        text += "\n";
    };
    if (header)
        line([](int c) { return "H" + QByteArray::number(c); });
    for (int r = 0; r < rows; ++r)
        line([r](int c) { return "r" + QByteArray::number(r) + "c" + QByteArray::number(c); });
    return text;
}

QString field(int row, int column) {
    return QString("r%1c%2").arg(row).arg(column + 1);
}

// The type Wide: 40 columns, captions "Cap1" to "Cap40".
void writeWideType(const TestEnvironment& env) {
    QByteArray ini = "[General]\r\nNumCols=40\r\nDelimiter=,\r\n[ColNames]\r\n";
    for (int k = 1; k <= 40; ++k)
        ini += "ElCaption" + QByteArray::number(k) + "=Cap" + QByteArray::number(k) + "\r\n";
    env.writeTypeList("Wide\r\n");
    env.writeDescription("Wide", ini);
}

// Fruit in the last column of five rows, to find, filter and sort by.
const QStringList kFruit{"pear", "apple", "fig", "kiwi", "date"};

QByteArray fruitFile() {
    QByteArray text = wideFile(int(kFruit.size()), 39, false);
    QList<QByteArray> lines = text.split('\n');
    for (int r = 0; r < kFruit.size(); ++r)
        lines[r] += "," + kFruit[r].toUtf8();
    return lines.join('\n');
}

struct WideWindow : WindowFixture {
    WideWindow() : WindowFixture(writeWideType) {}
    ~WideWindow() { ExportDialog::hook = nullptr; }

    QStringList column(int c) const {
        QStringList cells;
        for (int row = 0; row < model()->rowCount(); ++row)
            cells << model()->cell(row, c);
        return cells;
    }
    bool search(const std::function<void()>& keys) {
        QSignalSpy ended(w.gridTools(), &GridTools::searchEnded);
        keys();
        return ended.count() > 0 || ended.wait(20000);
    }
};

} // namespace

class TestWideTypes : public QObject {
    Q_OBJECT
private slots:
    // A type of 40 columns, and files of 40 and 1,000 fields that no type names,
    // their types guessed: every column holds its fields, under its caption, and
    // is as wide as they need.
    void everyColumnIsShown_data() {
        QTest::addColumn<bool>("typed");
        QTest::addColumn<int>("fields");
        QTest::addColumn<QString>("lastCaption");
        QTest::newRow("a type of 40") << true << 40 << "Cap40";
        QTest::newRow("40 guessed") << false << 40 << "H40";
        QTest::newRow("1,000 guessed") << false << 1000 << "H1000";
    }
    void everyColumnIsShown() {
        QFETCH(bool, typed);
        QFETCH(int, fields);
        QFETCH(QString, lastCaption);
        WideWindow f;
        if (typed) {
            QVERIFY(f.showWithType());
            f.openBytes("wide.csv", wideFile(3, fields, false));
        } else {
            f.w.show();
            f.w.openFileFrom(f.env.writeFile("many.csv", wideFile(3, fields, true)));
        }
        QCOMPARE(f.w.NumberOfColumns, fields);
        QCOMPARE(f.model()->columnCount(), fields);
        QCOMPARE(f.model()->rowCount(), 3);
        const int last = fields - 1;
        QCOMPARE(f.model()->caption(last), lastCaption);
        QCOMPARE(f.model()->caption(27), typed ? QString("Cap28") : QString("H28"));
        for (int c : {26, 27, last - 1, last})
            QCOMPARE(f.model()->cell(2, c), field(2, c));
        QVERIFY(f.w.lblNotice->text().isEmpty() || !typed);
        // Brought into sight, the last column shows its fields, and is as wide
        // as its caption.
        f.w.strgrd->scrollTo(f.model()->index(2, last));
        const QRect cell = f.w.strgrd->visualRect(f.model()->index(2, last));
        QVERIFY(f.w.strgrd->viewport()->rect().intersects(cell));
        QCOMPARE(f.model()->data(f.model()->index(2, last), Qt::DisplayRole).toString(),
                 field(2, last));
        const QHeaderView& header = *f.w.strgrd->horizontalHeader();
        QVERIFY(f.w.strgrd->columnWidth(last) >=
                header.fontMetrics().horizontalAdvance(lastCaption));
        QVERIFY(f.w.strgrd->columnWidth(27) > 0);
    }

    // Find, copy, the row window, filter, sort and export reach column 40.
    void theGridsToolsReachThePast27thColumn() {
        WideWindow f;
        GridModel::windowRows = 2; // the rows move through a window of two
        const auto restore = qScopeGuard([] { GridModel::windowRows = 1 << 20; });
        QVERIFY(f.showWithType());
        f.openBytes("fruit.csv", fruitFile());
        QCOMPARE(f.model()->rowCount(), 2);
        // Found in the chosen column, the first item being every column.
        QTest::keyClick(f.w.strgrd, Qt::Key_F, Qt::ControlModifier);
        auto* inColumn = f.w.findBar()->findChild<QComboBox*>();
        QCOMPARE(inColumn->count(), 41);
        QCOMPARE(inColumn->itemText(40), QString("Cap40"));
        inColumn->setCurrentIndex(40);
        f.w.findBar()->textBox()->setText("kiwi");
        QVERIFY(f.search([&] { QTest::keyClick(f.w.findBar()->textBox(), Qt::Key_Return); }));
        const std::optional<CellPosition> found = f.w.gridTools()->rowWindow()->current();
        QVERIFY(found);
        QCOMPARE(found->row, std::size_t(3));
        QCOMPARE(found->column, 39);
        QCOMPARE(f.model()->cell(f.current().row(), f.current().column()), QString("kiwi"));
        // Copied from the row the search went to, outside the first window.
        f.w.strgrd->selectionModel()->select(
            QItemSelection(f.model()->index(f.current().row(), 38), f.current()),
            QItemSelectionModel::ClearAndSelect);
        QApplication::clipboard()->clear();
        QTest::keyClick(f.w.strgrd, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QString("r3c39\tkiwi"));
        // Filtered by the value there, then sorted by that column.
        f.w.strgrd->setCurrentIndex(f.model()->index(f.current().row(), 39));
        f.action("Filter by &This Value")->trigger();
        QCOMPARE(f.model()->shownRowCount(), std::size_t(1));
        QCOMPARE(f.model()->cell(0, 39), QString("kiwi"));
        f.action("C&lear Filter")->trigger();
        QVERIFY(f.w.gridOrder()->sort(39, SortDirection::Ascending));
        const QStringList first = f.model()->rowReader()(0);
        QCOMPARE(first.size(), 40);
        QCOMPARE(first[39], QString("apple"));
        QCOMPARE(first[38], QString("r1c39"));
        // Exported as shown: sorted, every column.
        ExportDialog::hook = [](const ExportChoice&) {
            return ExportChoice{ExportFormat::Csv, true, false};
        };
        f.env.saveAnswers.append(f.env.filePath("out.csv"));
        QTest::keyClick(f.w.strgrd, Qt::Key_E, Qt::ControlModifier);
        const QList<QByteArray> lines = f.env.readFile("out.csv").split('\n');
        QCOMPARE(lines.size(), 7); // captions, five rows, the last break
        QCOMPARE(lines[0].split(',').size(), 40);
        QVERIFY(lines[0].endsWith(",Cap39,Cap40"));
        QCOMPARE(lines[1], "r1c1," + lines[1].split(',').mid(1, 38).join(',') + ",apple");
        QVERIFY(lines[5].endsWith(",r0c39,pear"));
    }

    // A wide type described from a sample keeps the captions past the boxes
    // (from the sample's header line), saves them, and shows them again when it
    // is edited and when it is chosen in the window.
    void aWideTypeIsSavedAndOpenedAgain() {
        TestEnvironment env;
        QStringList header;
        for (int k = 1; k <= 40; ++k)
            header << QString("H%1").arg(k);
        {
            TfNewFileTypeDescriber d;
            QVERIFY(showAndWaitActive(d));
            const QSize designed = d.size();
            env.openAnswers << env.writeFile("wide.csv", wideFile(3, 40, true));
            QTest::mouseClick(d.btnDescribeFromSample, Qt::LeftButton);
            QCOMPARE(env.messages.size(), 0);
            QCOMPARE(d.udNumElsPosition(), 40);
            QCOMPARE(visibleRows(d), 27);
            QCOMPARE(d.edtElement[26]->text(), QString("H27"));
            QVERIFY(d.lblMoreElements->isVisible());
            QCOMPARE(d.lblMoreElements->text(),
                     QString("Elements 28 to 40 are not listed here: they keep the captions "
                             "they came with (the file's header line, or the type as saved)."));
            QVERIFY(d.rect().contains(d.lblMoreElements->geometry()));
            // Fewer elements: captions up to the count are saved.
            setCount(d, 30);
            QTest::mouseClick(d.btnCreateList, Qt::LeftButton);
            QVERIFY(d.lblMoreElements->text().contains("28 to 30"));
            QTest::mouseClick(d.btnSaveChanges, Qt::LeftButton);
            QCOMPARE(env.messages.last().text, QString("wide file successfully created"));
            QCOMPARE(TypeStore::readTypeDescription("wide").numberOfColumns, 30);
            QCOMPARE(TypeStore::readCaptions("wide", 31), header.mid(0, 30) << "?");
            // The count box goes no further than the sample's fields.
            setCount(d, 40);
            QTest::keyClick(d.edtNumElements, Qt::Key_Up);
            QCOMPARE(d.udNumElsPosition(), 40);
            QTest::mouseClick(d.btnSaveChanges, Qt::LeftButton);
            QCOMPARE(TypeStore::readCaptions("wide", 40), header);
            // A narrow sample makes it a type of boxes alone again.
            env.openAnswers << env.writeFile("narrow.csv", wideFile(2, 3, true));
            QTest::mouseClick(d.btnDescribeFromSample, Qt::LeftButton);
            QCOMPARE(d.edtNumElements->maximum(), 27);
            QVERIFY(!d.lblMoreElements->isVisible());
            QCOMPARE(d.size(), designed);
        }
        TfNewFileTypeDescriber d;
        QVERIFY(showAndWaitActive(d));
        QCOMPARE(d.cmbxListedTypes->currentText(), QString("wide"));
        QTest::mouseClick(d.btnEditType, Qt::LeftButton);
        QCOMPARE(d.udNumElsPosition(), 40);
        QVERIFY(d.lblMoreElements->isVisible());
        typeInto(d.edtElement[0], "");
        QTest::keyClick(d.edtElement[0], Qt::Key_End);
        QTest::keyClicks(d.edtElement[0], "x");
        QTest::mouseClick(d.btnSaveChanges, Qt::LeftButton);
        QStringList saved = header;
        saved[0] = "H1x";
        QCOMPARE(TypeStore::readCaptions("wide", 40), saved);
        // The window shows the captions past the 27th as stored.
        TfQuorvel w;
        QVERIFY(chooseType(w, 0));
        QCOMPARE(w.NumberOfColumns, 40);
        QCOMPARE(w.gridModel()->captions(), saved);
    }

    // A type of up to 27 fields is saved as it always was, byte for byte.
    void aTypeOf27IsSavedAsEver() {
        TestEnvironment env;
        QByteArray ini = "[General]\r\nNumCols=27\r\nDelimiter=;\r\nQuoted=1\r\n\r\n[ColNames]\r\n";
        for (int k = 1; k <= 27; ++k)
            ini += "ElCaption" + QByteArray::number(k) + "=e" + QByteArray::number(k) + "\r\n";
        {
            TfNewFileTypeDescriber d;
            QVERIFY(showAndWaitActive(d));
            nameAndDelimiter(d, "T", ";");
            d.chkQuoted->setChecked(true);
            QStringList captions;
            for (int k = 1; k <= 27; ++k)
                captions << QString("e%1").arg(k);
            layOut(d, 27, captions);
            QVERIFY(!d.lblMoreElements->isVisible());
            QTest::mouseClick(d.btnSaveChanges, Qt::LeftButton);
            QCOMPARE(env.readFile(env.descriptionFile("T")), ini);
        }
        // Edited and saved again unchanged, it stays the same.
        TfNewFileTypeDescriber d;
        QVERIFY(showAndWaitActive(d));
        QTest::mouseClick(d.btnEditType, Qt::LeftButton);
        QCOMPARE(d.edtNumElements->maximum(), 27);
        QTest::mouseClick(d.btnSaveChanges, Qt::LeftButton);
        QCOMPARE(env.readFile(env.descriptionFile("T")), ini);
    }
};

QTEST_MAIN(TestWideTypes)
#include "tst_widetypes.moc"
