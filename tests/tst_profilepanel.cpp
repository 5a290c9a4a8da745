/*
 * Drives the main window with a generated CSV file and checks the panel that profiles the grid's
 * current column. The fixture opens the panel from the keyboard and reads the grid back through
 * its model, so that what the panel states is compared with the cells shown. One test moves the
 * current cell from column to column; the other clicks a value in the panel's list or chart and
 * compares the rows left with a count taken beforehand. Each test builds its own window, so no
 * filter or open panel carries over.
 */
#include "QuorvelMain.h"
#include "TestEnvironment.h"
#include "ui/FilterBar.h"
#include "ui/GridModel.h"
#include "ui/GridOrder.h"
#include "ui/ProfileChart.h"
#include "ui/ProfilePanel.h"
#include "WindowFixture.h"

#include <QTableWidget>
#include <QTest>

using namespace MainWindowDriver;

namespace {

// Names that differ only in case, non-ASCII ones, empty cells; ages; dates.
QByteArray people() {
    const QStringList names = {"Ann", "ann", "Émile", "bob", "", "Zoë", "ann", "Bob"};
    QByteArray bytes;
    // Since 7 and 8 share no factor, eight rows in a row go through the whole list of names. "ann"
    // stands in it twice, so the 300 rows hold it 75 times, "Ann" and "Bob" 38 times, "bob" and
    // the empty name 37 times. Ages run from -5 to 84, and days stop at 28, so each date exists in
    // its month.
    for (int i = 0; i < 300; ++i) {
        bytes += QStringLiteral("%1,%2,2024-%3-%4\n")
                     .arg(names[(i * 7) % names.size()])
                     .arg((i * 37) % 90 - 5)
                     .arg(i % 12 + 1, 2, 10, QLatin1Char('0'))
                     .arg(i % 28 + 1, 2, 10, QLatin1Char('0'))
                     .toUtf8();
    }
    return bytes;
}

void writePeopleType(const TestEnvironment& env) {
    env.writeTypeList("People\r\n");
    env.writeDescription("People", "[General]\r\nNumCols=3\r\n[ColNames]\r\nElCaption1=Name\r\n"
                                   "ElCaption2=Age\r\nElCaption3=Joined\r\n");
}

struct ProfileWindow : WindowFixture {
    ProfileWindow() : WindowFixture(writePeopleType) {}

    ProfilePanel* panel() const { return w.profilePanel(); }
    QStringList column(int c) const {
        QStringList cells;
        for (int row = 0; row < model()->rowCount(); ++row)
            cells << model()->cell(row, c);
        return cells;
    }
    void openProfileAt(int column) {
        w.strgrd->setCurrentIndex(model()->index(0, column));
        QTest::keyClick(w.strgrd, Qt::Key_I, Qt::ControlModifier);
    }
};

} // namespace

class ProfilePanelTest : public QObject {
    Q_OBJECT
private slots:
    void opensOnTheCurrentColumnAndFollowsIt();
    void clickingAValueFiltersToItsRows_data();
    void clickingAValueFiltersToItsRows();
};

void ProfilePanelTest::opensOnTheCurrentColumnAndFollowsIt() {
    ProfileWindow f;
    QVERIFY(f.showWithType());
    f.openBytes("people.csv", people());
    QVERIFY(f.panel()->isHidden());
    f.openProfileAt(0);
    QVERIFY(f.panel()->isVisible());
    // The grid makes room for the panel at its right.
    QVERIFY(f.w.strgrd->geometry().right() < f.panel()->geometry().left());
    const QStringList names = f.column(0);
    QCOMPARE(f.panel()->profile().column, 0);
    QCOMPARE(f.panel()->fact("Holds"), QStringLiteral("text"));
    // Only the first word, the count, is compared: 37 of the 300 names are empty. The value list
    // leaves the empty one out, so seven distinct names make six rows.
    QCOMPARE(f.panel()->fact("Empty").section(u' ', 0, 0), QString::number(names.count("")));
    QCOMPARE(f.panel()->valueList()->rowCount(),
             QSet<QString>(names.begin(), names.end()).size() - 1);
    QCOMPARE(f.panel()->chart()->shape(), ProfileChart::Shape::TopValues);

    // Moving the current cell is enough for the open panel to change column; the key is not
    // pressed again.
    f.w.strgrd->setCurrentIndex(f.model()->index(3, 1));
    QCOMPARE(f.panel()->profile().column, 1);
    QCOMPARE(f.panel()->fact("Holds"), QStringLiteral("integers"));
    QCOMPARE(f.panel()->chart()->shape(), ProfileChart::Shape::Histogram);
    QVERIFY(f.panel()->chart()->barCount() > 1);
    f.w.strgrd->setCurrentIndex(f.model()->index(3, 2));
    QCOMPARE(f.panel()->fact("Holds"), QStringLiteral("dates (ISO 8601)"));
    QCOMPARE(f.panel()->fact("Minimum"), QStringLiteral("2024-01-01"));

    QTest::mouseClick(f.panel()->findChild<QPushButton*>("btnCloseProfile"), Qt::LeftButton);
    QVERIFY(f.panel()->isHidden());
}

void ProfilePanelTest::clickingAValueFiltersToItsRows_data() {
    QTest::addColumn<bool>("inChart");
    QTest::addColumn<QString>("value");
    QTest::newRow("list, lower case") << false << "ann";
    QTest::newRow("list, non-ASCII") << false << "Émile";
    QTest::newRow("chart, capital") << true << "Ann";
    QTest::newRow("chart, other case") << true << "Bob";
}

// A click on a value in the list or on its bar shows exactly the rows whose
// cell is that value, whatever the case of others; those rows are profiled next.
void ProfilePanelTest::clickingAValueFiltersToItsRows() {
    QFETCH(bool, inChart);
    QFETCH(QString, value);
    ProfileWindow f;
    QVERIFY(f.showWithType());
    f.openBytes("people.csv", people());
    const QStringList before = f.column(0);
    f.openProfileAt(0);
    if (inChart) {
        ProfileChart* chart = f.panel()->chart();
        const auto& top = f.panel()->profile().top;
        // The position of a value in top is also the index of its bar, so this search finds the
        // bar to click.
        const auto at = std::find_if(top.begin(), top.end(),
                                     [&](const ValueCount& v) { return v.value == value; });
        QVERIFY(at != top.end());
        QTest::mouseClick(chart, Qt::LeftButton, {},
                          chart->barRect(int(at - top.begin())).center());
    } else {
        QTableWidget* list = f.panel()->valueList();
        const QList<QTableWidgetItem*> found = list->findItems(value, Qt::MatchExactly);
        QCOMPARE(found.size(), 1);
        // An item scrolled out of sight has its rectangle outside the viewport, where a click
        // would miss it. The rectangle is in viewport coordinates, so the click goes to the
        // viewport and not to the table.
        list->scrollToItem(found.front());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(found.front()).center());
    }
    QVERIFY(f.w.gridOrder()->filtered());
    const QStringList after = f.column(0);
    // For "Bob" this is 38 rows; a filter blind to case would leave 75, those of "bob" included.
    QCOMPARE(after.size(), before.count(value));
    QCOMPARE(after.count(value), after.size());
    QCOMPARE(f.panel()->profile().cells, std::uint64_t(after.size()));
    QCOMPARE(f.panel()->profile().distinct, std::uint64_t(1));
    QVERIFY(!f.panel()->findChild<QPushButton*>("btnProfileAgain")->isVisible());
}

QTEST_MAIN(ProfilePanelTest)
#include "tst_profilepanel.moc"
