// The main window's keyboard, text in cells and smaller points, each
// driven through the window's widgets: the Tab order and accessible names, a
// key that sorts, line breaks inside fields, an empty file, captions from a
// comment line, grouped digits, the notice's colour, Go to Row past the last
// row, --type with an unknown name, a missing file and the first screen. Help
// is in tst_helpabout, the describer's keys in tst_describer and
// tst_describeredit, the raw view in tst_rawview, the guess in tst_typeguess.

#include "core/types/TypeStore.h"
#include "ModalWindow.h"
#include "QuorvelConst.h"
#include "QuorvelMain.h"
#include "TestEnvironment.h"
#include "ui/GridDelegate.h"
#include "ui/GridModel.h"
#include "ui/GridOrder.h"
#include "ui/RowWindow.h"
#include "WindowFixture.h"

#include <QAccessible>
#include <QApplication>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

using namespace MainWindowDriver;

namespace {

void writeTypes(const TestEnvironment& env) {
    env.writeTypeList("Books\r\nSales\r\n");
    env.writeDescription("Books", "[General]\r\nNumCols=3\r\nQuoted=1\r\n[ColNames]\r\n"
                                  "ElCaption1=Name\r\nElCaption2=Note\r\nElCaption3=Town\r\n");
    env.writeDescription("Sales", "[General]\r\nNumCols=2\r\n[ColNames]\r\nElCaption1=Item\r\n"
                                  "ElCaption2=Price\r\n");
}

const QByteArray kPeople = "Cy,b,Hull\r\n"
                           "Ann,c,Leeds\r\n"
                           "Bob,a,York\r\n";

struct Window : WindowFixture {
    Window() : WindowFixture(writeTypes) {}

    bool open(const QByteArray& bytes, const QString& name = "books.csv") {
        if (!showWithType())
            return false;
        openBytes(name, bytes);
        return model()->file() != nullptr;
    }
    QStringList column(int c) const {
        QStringList out;
        for (int r = 0; r < model()->rowCount(); ++r)
            out << model()->cell(r, c);
        return out;
    }
    QStringList captions() const {
        QStringList out;
        for (int c = 0; c < model()->columnCount(); ++c)
            out << model()->caption(c);
        return out;
    }
    QLabel* startHint() const { return w.findChild<QLabel*>("lblStartHint"); }
};

QString accessibleName(QWidget* w) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
    return face ? face->text(QAccessible::Name) : QString();
}

// Sets the default locale for one test and puts the old one back.
class LocaleForTest {
public:
    explicit LocaleForTest(const QLocale& locale) { QLocale::setDefault(locale); }
    ~LocaleForTest() { QLocale::setDefault(m_old); }

private:
    QLocale m_old;
};

} // namespace

class TestWindowPoints : public QObject {
    Q_OBJECT

private slots:
    // Item 9: from the type box, Tab goes to "Open a Specific File".
    void tabGoesFromTheTypeBoxToOpen() {
        Window f;
        QVERIFY(f.showWithType());
        f.w.cmbxFileType->setFocus();
        QVERIFY(QTest::qWaitFor([&f] { return f.w.cmbxFileType->hasFocus(); }));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), f.w.btnOpenFile);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), f.w.btnRecentFiles);
        // Back again with Shift+Tab.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), f.w.btnOpenFile);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QVERIFY(f.w.cmbxFileType->isAncestorOf(QApplication::focusWidget()) ||
                QApplication::focusWidget() == f.w.cmbxFileType);
    }

    void controlsHaveAccessibleNames() {
        Window f;
        f.w.show();
        QCOMPARE(accessibleName(f.w.btnRecentFiles), QString("Recent Files"));
        QCOMPARE(accessibleName(f.w.cmbxFileType), QString("Select Type of File to Open"));
    }

    // Item 9: Ctrl+Shift+S sorts by the current cell's column, as a click on
    // its caption does: ascending, descending, the file's order.
    void ctrlShiftSSortsTheCurrentColumn() {
        Window f;
        QVERIFY(f.open(kPeople));
        f.w.strgrd->setCurrentIndex(f.model()->index(0, 1));
        const auto key = [&f] {
            QTest::keyClick(f.w.strgrd, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        };
        key();
        QCOMPARE(f.w.gridOrder()->sortColumn(), 1);
        QCOMPARE(f.column(1), QStringList({"a", "b", "c"}));
        QCOMPARE(f.w.strgrd->horizontalHeader()->sortIndicatorSection(), 1);
        key();
        QCOMPARE(f.column(1), QStringList({"c", "b", "a"}));
        key();
        QCOMPARE(f.w.gridOrder()->sortColumn(), -1);
        QCOMPARE(f.column(1), QStringList({"b", "c", "a"}));
        // Another column starts its own cycle.
        f.w.strgrd->setCurrentIndex(f.model()->index(0, 0));
        key();
        QCOMPARE(f.column(0), QStringList({"Ann", "Bob", "Cy"}));
        // The grid's menu offers it.
        QAction* sort = f.action("&Sort by This Column");
        QVERIFY(sort);
        QCOMPARE(sort->shortcut(), QKeySequence("Ctrl+Shift+S"));
    }

    // Item 10: a line break inside a quoted field shows as a mark, and the
    // cell's tooltip holds its lines.
    void lineBreaksInsideAFieldShow() {
        Window f;
        QVERIFY(f.open("Ann,\"said \"\"hi\"\"\r\nthen left\",Leeds\r\nBob,\"a\nb\rc\",York\r\n"));
        QCOMPARE(f.model()->rowCount(), 2);
        const QString text = f.model()->cell(0, 1);
        QCOMPARE(text, QString("said \"hi\"\r\nthen left"));
        const QFontMetrics metrics(f.w.strgrd->font());
        const QString mark(QChar(GridDelegate::kLineBreakMark));
        QCOMPARE(GridDelegate::shownText(text, metrics, 2000),
                 QString("said \"hi\"") + mark + "then left");
        QCOMPARE(GridDelegate::shownText(f.model()->cell(1, 1), metrics, 2000),
                 "a" + mark + "b" + mark + "c");
        // The column is wide enough for the text with its mark.
        QVERIFY(f.w.strgrd->columnWidth(1) >=
                GridDelegate::cellNeeds(metrics.horizontalAdvance(GridDelegate::oneLine(text))));
        QCOMPARE(f.model()->index(0, 1).data(Qt::ToolTipRole).toString(), text);
        QVERIFY(!f.model()->index(0, 0).data(Qt::ToolTipRole).isValid());
    }

    // Item 10: an empty file named on the command line opens empty, without
    // "No file type has been selected".
    void emptyFileOpensEmpty() {
        Window f;
        f.w.show();
        const QString path = f.env.writeFile("empty.csv", QByteArray());
        f.w.openAtStart(path, QString());
        QVERIFY(QTest::qWaitFor([&f] { return f.model()->file() != nullptr; }));
        QVERIFY2(f.env.messages.isEmpty(), qPrintable(f.env.messages.value(0).text));
        QCOMPARE(f.w.lblRecCount->text(), QString("0 Rows"));
        QCOMPARE(f.w.lblFileOrigin->text(), path);
        QCOMPARE(f.model()->rowCount(), 0);
        QVERIFY(f.w.btnViewRawFile->isEnabled());
    }

    // Item 10: the comment line above zone.tab's data names its columns.
    void commentAboveTheDataGivesTheCaptions() {
        Window f;
        f.w.show();
        const QString path = f.env.writeFile(
            "zone.tab", "# tzdb\n#country-\n#code\tcoordinates\tTZ\t\t\tcomments\n"
                        "AD\t+4230+00131\tEurope/Andorra\n"
                        "AQ\t-6617+11031\tAntarctica/Casey\tCasey\n"
                        "AR\t-3436-05827\tAmerica/Argentina/Buenos_Aires\tBuenos Aires\n");
        f.w.openFileFrom(path);
        QCOMPARE(f.captions(), QStringList({"code", "coordinates", "TZ", "comments"}));
        QCOMPARE(f.model()->cell(0, 0), QString("AD"));
        QCOMPARE(f.w.lblRecCount->text(), QString("3 Rows"));
    }

    // Item 10: a header of text over text is told where a column repeats.
    void textHeaderIsGuessed() {
        Window f;
        f.w.show();
        f.w.openFileFrom(f.env.writeFile(
            "people.csv", "Name,City\nAnn,Paris\nBobby,Paris\nCid,Berlin\nDora,Berlin\n"));
        QCOMPARE(f.captions(), QStringList({"Name", "City"}));
        QCOMPARE(f.model()->cell(0, 0), QString("Ann"));
        QCOMPARE(f.w.lblRecCount->text(), QString("4 Rows"));
    }

    // Item 12: the record count groups its digits as the filtered count does.
    void recordCountGroupsDigits() {
        const LocaleForTest english(QLocale(QLocale::English, QLocale::UnitedStates));
        Window f;
        QByteArray rows;
        for (int i = 0; i < 1234; ++i)
            rows += "n" + QByteArray::number(i) + ",x,y\n";
        QVERIFY(f.open(rows));
        QCOMPARE(f.w.lblRecCount->text(), QString("1,234 Rows"));
        QCOMPARE(QuorvelConst::rowsText(1), QString("1 Rows")); // one wording for every count
        QCOMPARE(QuorvelConst::rowsText(32530), QString("32,530 Rows"));
    }

    // Item 12: the notice that a type was guessed is not drawn as a fault.
    void guessedNoticeIsNotRed() {
        Window f;
        f.w.show();
        const QColor red(0xa4, 0x00, 0x00);
        f.w.openFileFrom(f.env.writeFile("export.csv", "pen;3\nink;4\n"));
        QVERIFY(f.w.lblNotice->text().startsWith("The type was guessed"));
        QCOMPARE(f.w.lblNotice->palette().color(f.w.lblNotice->foregroundRole()),
                 f.w.palette().color(QPalette::WindowText));
        // A fault is red: records wider than the type.
        QVERIFY(f.showWithType(1));
        f.openBytes("sales.csv", "pen,3,extra\n");
        QVERIFY2(f.w.lblNotice->text().contains("more fields"), qPrintable(f.w.lblNotice->text()));
        QCOMPARE(f.w.lblNotice->palette().color(f.w.lblNotice->foregroundRole()), red);
    }

    // Item 12: the type box holds a guessed type's text; one longer than the box
    // shows from its start, and whole in its tooltip.
    void typeBoxShowsItsText() {
        Window f;
        f.w.show();
        f.w.openFileFrom(f.env.writeFile("zone1970.tab", "AD\t+4230+00131\tEurope/Andorra\n"));
        QLineEdit* edit = f.w.cmbxFileType->lineEdit();
        QCOMPARE(edit->text(), QString("zone1970 (guessed)"));
        QVERIFY(edit->fontMetrics().horizontalAdvance(edit->text()) <=
                edit->contentsRect().width());
        QCOMPARE(f.w.cmbxFileType->toolTip(), QString());
        const QString name = "a_file_with_a_name_far_longer_than_the_box";
        f.w.openFileFrom(f.env.writeFile(name + ".tab", "AD\t+4230+00131\tEurope/Andorra\n"));
        QCOMPARE(edit->text(), name + " (guessed)");
        QCOMPARE(f.w.cmbxFileType->toolTip(), name + " (guessed)");
        QCOMPARE(edit->cursorPosition(), 0);
    }

    // Item 12: a row number past the last is told, not cut to fewer digits.
    void goToRowPastTheLastSaysSo() {
        Window f;
        QVERIFY(f.open(kPeople));
        f.w.strgrd->setCurrentIndex(f.model()->index(1, 2));
        whileModalOpen<QInputDialog>(
            [&] { QTest::keyClick(f.w.strgrd, Qt::Key_G, Qt::ControlModifier); },
            [](QInputDialog& dialog) {
                auto* box = dialog.findChild<QSpinBox*>();
                QVERIFY(box);
                box->selectAll();
                QTest::keyClicks(box, "99999");
                QCOMPARE(box->text(), QString("99999"));
                dialog.accept();
            });
        QCOMPARE(f.env.messages.size(), 1);
        QCOMPARE(f.env.messages[0].kind, MessageKind::Warning);
        QCOMPARE(f.env.messages[0].text,
                 QString("There is no row %L1: the rows are numbered 1 to %L2.").arg(99999).arg(3));
        QCOMPARE(f.current().row(), 1);
    }

    // Item 12: --type with a name no type has warns, and the file opens under
    // the type guessed from it.
    void unknownTypeAtStartOpensTheFileGuessed() {
        Window f;
        f.w.show();
        const QString path = f.env.writeFile("export.csv", "pen;3\nink;4\n");
        f.w.openAtStart(path, "nosuch");
        QVERIFY(QTest::qWaitFor([&f] { return f.model()->file() != nullptr; }));
        QCOMPARE(f.env.messages.size(), 1);
        QCOMPARE(f.env.messages[0].text, QString("There is no file type named \"nosuch\"."));
        QCOMPARE(f.w.cmbxFileType->currentText(), QString("export (guessed)"));
        QCOMPARE(f.model()->cell(1, 0), QString("ink"));
        QCOMPARE(f.w.lblFileOrigin->text(), path);
    }

    // Item 12: a missing file leaves no guess in the type box.
    void missingFileLeavesNoGuess() {
        Window f;
        f.w.show();
        f.w.openFileFrom(f.env.writeFile("export.csv", "pen;3\nink;4\n"));
        QCOMPARE(f.w.cmbxFileType->currentText(), QString("export (guessed)"));
        f.env.messages.clear();
        f.w.openAtStart(f.env.filePath("nonexistent"), QString());
        QVERIFY(QTest::qWaitFor([&f] { return !f.env.messages.isEmpty(); }));
        QCOMPARE(f.env.messages[0].kind, MessageKind::Error);
        QVERIFY(!f.w.cmbxFileType->currentText().contains("guessed"));
        QVERIFY(!f.w.cmbxFileType->currentText().contains("nonexistent"));
    }

    // Item 12: the empty grid says how to start, and stops once a file is shown.
    void firstScreenSaysHowToStart() {
        Window f;
        f.w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.w));
        QLabel* hint = f.startHint();
        QVERIFY(hint);
        QVERIFY(hint->isVisible());
        QVERIFY(hint->text().contains("Open a Specific File"));
        QVERIFY(f.w.strgrd->viewport()->rect().contains(hint->geometry()));
        QVERIFY(hint->heightForWidth(hint->width()) <= hint->height());
        QVERIFY(f.showWithType());
        f.openBytes("books.csv", kPeople);
        QVERIFY(!hint->isVisible());
    }
};

QTEST_MAIN(TestWindowPoints)
#include "tst_windowpoints.moc"
