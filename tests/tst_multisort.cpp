// The sort by several columns: against stable sorts by one key at a time, the
// last key first, computed cell by cell here; and in the window, keys added by
// Shift and a click on a caption or by Ctrl+Alt+S, their places in the
// captions, and a cancelled sort.

#include "core/load/DataFileLoader.h"
#include "core/rows/MultiSort.h"
#include "core/work/LoadProgress.h"
#include "QuorvelMain.h"
#include "RowLists.h"
#include "TestEnvironment.h"
#include "ui/GridModel.h"
#include "ui/GridOrder.h"
#include "WindowFixture.h"

#include <algorithm>
#include <QHeaderView>
#include <QRegularExpression>
#include <QTest>
#include <random>

using namespace MainWindowDriver;

namespace {

// Lines of five fields, each with many ties and empty cells: a number of a few
// values, written in more than one way (1, 1.0, +1); a short word of a few,
// in both cases and with accents; a longer text, mostly different, not all
// ASCII; a number of many values; an ASCII text of a few, some longer than
// the sort reads at once, in both cases.
QByteArray tiedFields(unsigned seed, int lines) {
    std::mt19937 random(seed);
    const QStringList numbers = {"1", "1.0", "+1", "-2", "0", "-0", "2.5", "10", ""};
    const QStringList words = {"ab", "AB", "Ab", "b", "é", "É", "e", "ch", "", "z"};
    const QStringList ascii = {"ab",
                               "AB",
                               "b",
                               "a-b",
                               "",
                               "long enough text 1",
                               "LONG ENOUGH TEXT 1",
                               "long enough text 2"};
    const QStringList pieces = {"Éclair", "eclair", "Ölfass", "Zebra", "chata", "Жук", "x", "Y"};
    const auto pick = [&random](const QStringList& from) {
        return from[int(random() % from.size())];
    };
    QByteArray bytes;
    for (int i = 0; i < lines; ++i) {
        const QString text = random() % 6 == 0
                                 ? QString()
                                 : pick(pieces) + QString::number(random() % 500) + pick(pieces);
        const QString many = random() % 9 == 0 ? QString() : QString::number(random() % 5000);
        bytes +=
            QStringList{pick(numbers), pick(words), text, many, pick(ascii)}.join(u',').toUtf8() +
            '\n';
    }
    return bytes;
}

// The records sorted the plain way: a stable sort of the whole records by the
// last key, then by the one before, and so on; each column's kind decided from
// all its cells, empty cells last in either direction.
QList<int> referenceOrder(const DataFile& file, int columns, const std::vector<SortKey>& keys) {
    const QRegularExpression number(QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)$"));
    QList<QStringList> rows;
    for (std::size_t i = 0; i < file.lineCount(); ++i)
        rows << file.cells(i, columns);
    QCollator collator{QLocale()};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    QList<int> order;
    for (int i = 0; i < rows.size(); ++i)
        order << i;
    for (auto key = keys.rbegin(); key != keys.rend(); ++key) {
        const int c = key->column;
        const bool numbers = std::all_of(rows.begin(), rows.end(), [&](const QStringList& row) {
            return row.value(c).isEmpty() || number.match(row.value(c)).hasMatch();
        });
        const bool up = key->direction == SortDirection::Ascending;
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            const QString x = rows[a].value(c), y = rows[b].value(c);
            if (x.isEmpty() || y.isEmpty())
                return !x.isEmpty() && y.isEmpty();
            const int d = numbers ? (x.toDouble() < y.toDouble() ? -1 : x.toDouble() > y.toDouble())
                                  : collator.compare(x, y);
            return up ? d < 0 : d > 0;
        });
    }
    return order;
}

const QByteArray kTeams = "b,x,3\n"
                          "a,y,1\n"
                          "c,x,\n"
                          "A,y,2\n"
                          "d,x,3\n"
                          "e,,1\n";

void writeTeamsType(const TestEnvironment& env) {
    env.writeTypeList("Teams\r\n");
    env.writeDescription("Teams", "[General]\r\nNumCols=3\r\n[ColNames]\r\nElCaption1=Name\r\n"
                                  "ElCaption2=Team\r\nElCaption3=Score\r\n");
}

// A window showing kTeams under a type of three columns.
struct TeamsWindow : WindowFixture {
    TeamsWindow() : WindowFixture(writeTeamsType) {}
    ~TeamsWindow() { GridOrder::workObserver = nullptr; }
    bool open() {
        if (!showWithType())
            return false;
        openBytes(QStringLiteral("teams.csv"), kTeams);
        return true;
    }
    QHeaderView* header() const { return w.strgrd->horizontalHeader(); }
    void click(int column, Qt::KeyboardModifiers modifiers = {}) {
        QHeaderView* h = header();
        QTest::mouseClick(h->viewport(), Qt::LeftButton, modifiers,
                          QPoint(h->sectionViewportPosition(column) + h->sectionSize(column) / 2,
                                 h->height() / 2));
    }
    QString names() const {
        QString names;
        for (int row = 0; row < model()->rowCount(); ++row)
            names += model()->cell(row, 0);
        return names;
    }
    QStringList captions() const {
        QStringList shown;
        for (int c = 0; c < model()->columnCount(); ++c)
            shown << model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        return shown;
    }
};

} // namespace

class TestMultiSort : public QObject {
    Q_OBJECT

private slots:
    void sortsAsStableSortsByEachKey_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("lines");
        QTest::addColumn<std::vector<SortKey>>("keys");
        const auto up = SortDirection::Ascending, down = SortDirection::Descending;
        for (const QString locale : {"en_US", "C"}) {
            for (const int lines : {300, 20'000}) {
                const auto row = [&](const char* name, std::vector<SortKey> keys) {
                    QTest::addRow("%s, %s, %d lines", name, qPrintable(locale), lines)
                        << locale << lines << keys;
                };
                row("numbers then words", {{0, up}, {1, up}});
                row("words down then numbers", {{1, down}, {0, up}});
                row("words then texts down", {{1, up}, {2, down}});
                row("texts then words", {{2, up}, {1, down}});
                row("three keys", {{1, up}, {0, down}, {3, up}});
                row("three keys down", {{0, down}, {1, down}, {2, down}});
                row("all different first", {{3, up}, {0, up}});
                row("ASCII texts then numbers", {{4, up}, {0, down}});
                row("numbers then ASCII texts down", {{0, up}, {4, down}});
                row("a column of no cells first", {{7, up}, {1, down}, {0, up}});
            }
        }
    }
    void sortsAsStableSortsByEachKey() {
        QFETCH(QString, locale);
        QFETCH(int, lines);
        QFETCH(std::vector<SortKey>, keys);
        LanguageForTest language(locale);
        TestEnvironment env;
        const auto file =
            loadDataFile({env.writeFile("tied.csv", tiedFields(unsigned(lines), lines)), ",", 5});
        QVERIFY(file);
        LoadProgress progress;
        const std::optional<RowOrder> order = sortRowsBy(*file, 5, keys, {}, &progress);
        QVERIFY(order);
        QCOMPARE(listOf(*order), referenceOrder(*file, 5, keys));
    }

    void aCancelledSortGivesNothing() {
        TestEnvironment env;
        const auto file = loadDataFile({env.writeFile("tied.csv", tiedFields(1, 500)), ",", 4});
        LoadProgress progress;
        progress.cancel();
        QVERIFY(!sortRowsBy(*file, 4,
                            {{1, SortDirection::Ascending}, {0, SortDirection::Ascending}}, {},
                            &progress));
    }

    // Shift and a click add a key, then turn it down, then take it out; a
    // plain click sorts by its column alone again.
    void shiftAndAClickAddKeys() {
        TeamsWindow f;
        QVERIFY(f.open());
        f.click(1, Qt::ShiftModifier);
        QCOMPARE(f.names(), QString("bcdaAe"));
        QCOMPARE(f.header()->sortIndicatorSection(), 1);
        f.click(2, Qt::ShiftModifier);
        QCOMPARE(f.names(), QString("bdcaAe"));
        QCOMPARE(f.header()->sortIndicatorSection(), -1);
        QCOMPARE(f.captions(), QStringList({"Name", "Team " + GridModel::sortMark(1, true),
                                            "Score " + GridModel::sortMark(2, true)}));
        QCOMPARE(GridModel::sortMark(2, true), QString("2\u25B2"));
        f.click(2, Qt::ShiftModifier);
        QCOMPARE(f.names(), QString("bdcAae"));
        QCOMPARE(f.captions().at(2), "Score " + GridModel::sortMark(2, false));
        f.click(1, Qt::ShiftModifier);
        QCOMPARE(f.names(), QString("Aabdce"));
        QCOMPARE(f.captions().at(1), "Team " + GridModel::sortMark(1, false));
        f.click(1, Qt::ShiftModifier);
        QCOMPARE(f.names(), QString("bdAaec"));
        QCOMPARE(f.captions(), QStringList({"Name", "Team", "Score"}));
        QCOMPARE(f.header()->sortIndicatorSection(), 2);
        QCOMPARE(f.header()->sortIndicatorOrder(), Qt::DescendingOrder);
        f.click(2, Qt::ShiftModifier);
        QCOMPARE(f.names(), QString("bacAde"));
        QCOMPARE(f.w.gridOrder()->sortColumn(), -1);
        f.click(1, Qt::ShiftModifier);
        f.click(2, Qt::ShiftModifier);
        f.click(0);
        QCOMPARE(f.names(), QString("aAbcde"));
        QCOMPARE(f.w.gridOrder()->sortKeys(),
                 std::vector<SortKey>({{0, SortDirection::Ascending}}));
        QCOMPARE(f.captions(), QStringList({"Name", "Team", "Score"}));
    }

    // Ctrl+Alt+S adds the current cell's column as Shift and a click on its
    // caption does, the current record staying current.
    void theKeyboardAddsKeys() {
        TeamsWindow f;
        QVERIFY(f.open());
        f.click(1);
        f.w.strgrd->setCurrentIndex(f.model()->index(2, 2)); // d
        QTest::keyClick(f.w.strgrd, Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
        QCOMPARE(f.names(), QString("bdcaAe"));
        QCOMPARE(f.model()->cell(f.w.strgrd->currentIndex().row(), 0), QString("d"));
        QCOMPARE(f.w.strgrd->currentIndex().column(), 2);
        QCOMPARE(
            f.w.gridOrder()->sortKeys(),
            std::vector<SortKey>({{1, SortDirection::Ascending}, {2, SortDirection::Ascending}}));
        QTest::keyClick(f.w.strgrd, Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
        QCOMPARE(f.names(), QString("bdcAae"));
    }

    void aCancelledSortLeavesTheKeys() {
        TeamsWindow f;
        QVERIFY(f.open());
        f.click(1, Qt::ShiftModifier);
        f.click(2, Qt::ShiftModifier);
        const QStringList captions = f.captions();
        GridOrder::workObserver = [](LoadProgress& progress) { progress.cancel(); };
        f.click(0, Qt::ShiftModifier);
        f.click(2);
        QCOMPARE(f.names(), QString("bdcaAe"));
        QCOMPARE(f.captions(), captions);
        QCOMPARE(f.w.gridOrder()->sortKeys().size(), std::size_t(2));
    }
};

QTEST_MAIN(TestMultiSort)
#include "tst_multisort.moc"
