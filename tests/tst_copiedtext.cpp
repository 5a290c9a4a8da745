/*
 * Tests the text put together for pasting cells elsewhere. cellForPaste is checked on single
 * cells, and copiedText on blocks whose rows come from numbered, a stand-alone row source, so no
 * file is loaded. The last test covers cancelling and progress through LoadProgress.
 */
#include "core/load/DataFileLoader.h"
#include "core/rows/CopiedText.h"

#include <QTest>

// Lets the test table store a CellBlock; the macro has to stand at global scope, ahead of its use
// in addColumn.
Q_DECLARE_METATYPE(CellBlock)

namespace {

// Rows of cells "r<row>c<column>".
QStringList numbered(qsizetype row) {
    // Gives four cells whatever the block covers, so copiedText itself has to pick out the
    // columns.
    QStringList cells;
    for (int c = 0; c < 4; ++c)
        cells << QStringLiteral("r%1c%2").arg(row).arg(c);
    return cells;
}

} // namespace

class TestCopiedText : public QObject {
    Q_OBJECT

private slots:
    // A cell holding a tab, a line break or a quote is wrapped in quotes and its own quotes are
    // doubled: 5" disk becomes "5"" disk".
    void cellsReadBackAsThemselves_data() {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "plain text"
                               << "plain text";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("tab") << "a\tb"
                             << "\"a\tb\"";
        QTest::newRow("line feed") << "a\nb"
                                   << "\"a\nb\"";
        QTest::newRow("carriage return") << "a\rb"
                                         << "\"a\rb\"";
        QTest::newRow("quotes") << "5\" disk"
                                << "\"5\"\" disk\"";
        QTest::newRow("leading quote") << "\"x"
                                       << "\"\"\"x\"";
    }
    void cellsReadBackAsThemselves() {
        QFETCH(QString, cell);
        QFETCH(QString, expected);
        QCOMPARE(cellForPaste(cell), expected);
    }

    // A block is first row, row count, first column, column count: {0, 2, 2, 2} covers rows 0 and
    // 1 of columns 2 and 3, hence the captions C and D.
    void aBlockIsRowsOfTabSeparatedCells_data() {
        QTest::addColumn<CellBlock>("block");
        QTest::addColumn<bool>("withCaptions");
        QTest::addColumn<QString>("expected");
        QTest::newRow("one cell") << CellBlock{2, 1, 3, 1} << false << "r2c3";
        QTest::newRow("rectangle") << CellBlock{1, 2, 1, 2} << false << "r1c1\tr1c2\nr2c1\tr2c2";
        QTest::newRow("with captions")
            << CellBlock{0, 2, 2, 2} << true << "C\tD\nr0c2\tr0c3\nr1c2\tr1c3";
        QTest::newRow("nothing") << CellBlock{0, 0, 0, 0} << false << "";
    }
    void aBlockIsRowsOfTabSeparatedCells() {
        QFETCH(CellBlock, block);
        QFETCH(bool, withCaptions);
        QFETCH(QString, expected);
        const QStringList captions{"A", "B", "C", "D"};
        QCOMPARE(copiedText(block, numbered, withCaptions ? &captions : nullptr), expected);
    }

    void aCancelledCopyGivesNothing() {
        LoadProgress progress;
        progress.cancel();
        QVERIFY(!copiedText(CellBlock{0, 100000, 0, 4}, numbered, nullptr, &progress));
        LoadProgress running;
        const auto text = copiedText(CellBlock{0, 100000, 0, 4}, numbered, nullptr, &running);
        QVERIFY(text);
        // Line feeds stand between rows and not after the last, so 100,000 rows hold 99,999.
        QCOMPARE(text->count(u'\n'), 99999);
        QVERIFY(running.permille() > 900);
    }
};

QTEST_GUILESS_MAIN(TestCopiedText)
#include "tst_copiedtext.moc"
