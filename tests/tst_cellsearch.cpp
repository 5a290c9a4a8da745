/*
 * Loads small delimited files and checks which cell a search finds from a given start, in both
 * directions, with and without wrapping. Expected places are written as row and column lists, and
 * foundOf() turns each outcome into the same form so the two compare directly. Larger generated
 * files put matches on a slice border and in the last line, and check that a cancelled search
 * reports no find. The last tests compare findKey() with a byte-by-byte loop at every instruction
 * level, and search a cell whose quote is doubled in the file.
 */
#include "core/load/DataFileLoader.h"
#include "core/rows/CellSearch.h"
#include "core/rows/RawKey.h"
#include "RandomText.h"
#include "TestEnvironment.h"

#include <QTest>

// Lets the data tables hold a CellQuery for QFETCH to read back. The macro has to stand outside
// any namespace.
Q_DECLARE_METATYPE(CellQuery)

namespace {

using Found = QList<int>; // row, column; empty when nothing is found

std::shared_ptr<const DataFile> load(TestEnvironment& env, const QByteArray& bytes, int columns,
                                     const QString& delimiter = QStringLiteral(",")) {
    return loadDataFile({env.writeFile("data.csv", bytes), delimiter, columns});
}

// An empty list stands for nothing found, so it can't be mistaken for a match in the first cell,
// which is {0, 0}.
Found foundOf(const SearchOutcome& outcome) {
    if (!outcome.found)
        return {};
    return {int(outcome.found->row), outcome.found->column};
}

// Column -1 searches every column; 0 or more keeps the search to that one, counted from 0.
CellQuery query(const QString& text, bool matchCase = false, bool wholeCell = false,
                int column = -1) {
    return {text, matchCase, wholeCell, column};
}

// Each row has its purpose: "Annan" contains "ann" without being the whole cell, "  Cy  " has
// blanks to trim, and the fourth line has no delimiter, so its "Ann" belongs to no cell.
const QByteArray kPeople = "Ann,Smith,Leeds\n"
                           "Bob,Annan,York\n"
                           "  Cy  ,ann,Hull\n"
                           "no delimiter Ann\n"
                           "Dee,Ann,Bath\n";

} // namespace

class TestCellSearch : public QObject {
    Q_OBJECT

private slots:
    void findsTheNextMatch_data() {
        QTest::addColumn<CellQuery>("what");
        QTest::addColumn<Found>("from"); // empty: no current cell
        QTest::addColumn<bool>("forward");
        QTest::addColumn<Found>("expected");
        QTest::addColumn<bool>("wrapped");
        // Without a current cell the first cell itself is a candidate. With one, the search begins
        // beyond it, as the "next row" case shows: from {0, 0}, which matches too, it goes on to
        // {1, 1}.
        QTest::newRow("first from nowhere")
            << query("ann") << Found{} << true << Found{0, 0} << false;
        QTest::newRow("last from nowhere, backwards")
            << query("ann") << Found{} << false << Found{4, 1} << false;
        QTest::newRow("later in the same row")
            << query("s") << Found{0, 0} << true << Found{0, 1} << false;
        QTest::newRow("next row") << query("ann") << Found{0, 0} << true << Found{1, 1} << false;
        QTest::newRow("trimmed cell, whole")
            << query("cy", false, true) << Found{} << true << Found{2, 0} << false;
        QTest::newRow("whole cell skips longer")
            << query("ann", false, true) << Found{0, 0} << true << Found{2, 1} << false;
        // "Annan" holds "Ann" but no lower-case "ann", so row 1 is passed over and the match is in
        // row 2.
        QTest::newRow("match case")
            << query("ann", true) << Found{0, 0} << true << Found{2, 1} << false;
        QTest::newRow("wraps to the top")
            << query("smith") << Found{3, 0} << true << Found{0, 1} << true;
        QTest::newRow("backwards wraps to the end")
            << query("bath") << Found{1, 0} << false << Found{4, 2} << true;
        QTest::newRow("backwards in the same row")
            << query("a") << Found{1, 2} << false << Found{1, 1} << false;
        // The start cell is looked at last, after going all the way round, so a lone match is
        // found again and counts as wrapped.
        QTest::newRow("only match is the start")
            << query("york") << Found{1, 2} << true << Found{1, 2} << true;
        QTest::newRow("one column")
            << query("ann", false, false, 1) << Found{0, 0} << true << Found{1, 1} << false;
        // The start need not lie in the column searched: from {4, 2} the search goes up column 0
        // to row 0 without wrapping.
        QTest::newRow("one column, backwards")
            << query("ann", false, false, 0) << Found{4, 2} << false << Found{0, 0} << false;
        QTest::newRow("line without delimiter has empty cells")
            << query("delimiter") << Found{} << true << Found{} << false;
        // Ignoring case, s and k may stand for other characters: every cell is looked at.
        QTest::newRow("only s and k") << query("k") << Found{} << true << Found{1, 2} << false;
        // Wrapped stays false when nothing is found, although the search began in the middle of
        // the file.
        QTest::newRow("not found") << query("zebra") << Found{2, 2} << true << Found{} << false;
        QTest::newRow("empty text finds nothing")
            << query("") << Found{} << true << Found{} << false;
        // The file is loaded with three columns, 0 to 2, so column 3 has no cells to search.
        QTest::newRow("column past the last")
            << query("ann", false, false, 3) << Found{} << true << Found{} << false;
    }
    void findsTheNextMatch() {
        QFETCH(CellQuery, what);
        QFETCH(Found, from);
        QFETCH(bool, forward);
        QFETCH(Found, expected);
        QFETCH(bool, wrapped);
        TestEnvironment env;
        const auto file = load(env, kPeople, 3);
        std::optional<CellPosition> start;
        if (!from.isEmpty())
            start = CellPosition{std::size_t(from[0]), from[1]};
        const SearchOutcome outcome = findCell(
            *file, 3, what, start, forward ? SearchDirection::Forward : SearchDirection::Backward);
        QCOMPARE(foundOf(outcome), expected);
        QCOMPARE(outcome.wrapped, wrapped);
        QVERIFY(!outcome.cancelled);
    }

    // Ignoring case, the long s and the Kelvin sign match s and k; the cells of a
    // Windows-1252 file are found by their characters, not their bytes.
    void foldsCaseAsTheCellsDo_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::addColumn<Found>("expected");
        // The literal is split because "e" is a hex digit: written together, the escape \xaa would
        // swallow it.
        QTest::newRow("Kelvin sign") << QByteArray("a,b\nx,\xe2\x84\xaa"
                                                   "elvin\n")
                                     << "kelvin" << Found{1, 1};
        QTest::newRow("long s") << QByteArray("a,b\nx,cla\xc5\xbf\n") << "CLAS" << Found{1, 1};
        QTest::newRow("s and k, neither sign in the file")
            << QByteArray("a,b\nx,Books\n") << "KS" << Found{1, 1};
        // The sign stands in a later row than the match, so the answer is the same as without it,
        // though the text now contains a character that folds to k.
        QTest::newRow("s and k, a sign in the file")
            << QByteArray("a,b\nx,Books\n\xe2\x84\xaa,y\n") << "KS" << Found{1, 1};
        QTest::newRow("UTF-8 accent")
            << QByteArray("a,b\nK\xc3\xb6ln,x\n") << QStringLiteral("KÖLN") << Found{1, 0};
        // A lone \xf6 before "ln" is not valid UTF-8, so the file is read as Windows-1252, where
        // the byte \x80 is the euro sign.
        QTest::newRow("Windows-1252")
            << QByteArray("a,b\nK\xf6ln,\x80\n") << QStringLiteral("€") << Found{1, 1};
        QTest::newRow("Windows-1252, case")
            << QByteArray("a,b\nK\xf6ln,x\n") << QStringLiteral("kÖLN") << Found{1, 0};
    }
    void foldsCaseAsTheCellsDo() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QFETCH(Found, expected);
        TestEnvironment env;
        const auto file = load(env, bytes, 2);
        QCOMPARE(foundOf(findCell(*file, 2, query(text), std::nullopt, SearchDirection::Forward)),
                 expected);
    }

    // Text is looked through a slice at a time: a match across the slices' border,
    // and one in the last line of a file of several slices, are found both ways.
    void findsAcrossSlices_data() {
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("forward");
        QTest::newRow("forwards") << 100000 << true;
        QTest::newRow("backwards") << 100000 << false;
        // Long enough to be searched in two halves at once, a match in each.
        QTest::newRow("forwards, in two halves") << 300000 << true;
    }
    void findsAcrossSlices() {
        QFETCH(int, lines);
        QFETCH(bool, forward);
        TestEnvironment env;
        QByteArray bytes;
        for (int i = 0; i < lines; ++i)
            bytes += "row" + QByteArray::number(i) + ",filler text here,more\n";
        // A line whose needle begins three bytes before the first MiB ends.
        constexpr qsizetype kMiB = qsizetype(1) << 20;
        // The last line start at least 99 bytes before the border, which leaves room for the
        // padding and its comma.
        const qsizetype lineStart = bytes.lastIndexOf('\n', kMiB - 100) + 1;
        // The padding fills the first cell up to four bytes before the border and the comma takes
        // the next byte, so "nee" ends the first MiB and "dle" begins the second.
        bytes.insert(lineStart, QByteArray(kMiB - 3 - lineStart - 1, 'p') + ",needle,x\n");
        bytes += "last,,needle\n";
        const auto file = load(env, bytes, 3);
        // The line breaks before the inserted line are as many as the rows above it, which makes
        // their count its row number.
        const int borderRow = int(bytes.left(lineStart).count('\n'));
        const auto direction = forward ? SearchDirection::Forward : SearchDirection::Backward;
        LoadProgress progress;
        SearchOutcome outcome =
            findCell(*file, 3, query("NEEDLE"), std::nullopt, direction, &progress);
        // The inserted line pushes the last one down: with 100000 filler lines it is row 100001,
        // which is lines + 1.
        QCOMPARE(foundOf(outcome), (forward ? Found{borderRow, 1} : Found{lines + 1, 2}));
        outcome = findCell(*file, 3, query("NEEDLE"), outcome.found, direction, &progress);
        QCOMPARE(foundOf(outcome), (forward ? Found{lines + 1, 2} : Found{borderRow, 1}));
        QVERIFY(!outcome.wrapped);
        // Both matches have been visited, so a third search from the second one has to go round
        // the end of the file.
        outcome = findCell(*file, 3, query("NEEDLE"), outcome.found, direction, &progress);
        QVERIFY(outcome.wrapped);
        // Looking for what is not there goes through all of the text.
        QVERIFY(!findCell(*file, 3, query("absent"), outcome.found, direction, &progress).found);
        QVERIFY(progress.permille() > 900);
    }

    void stopsWhenCancelled_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("through the bytes") << "needle";
        // A Kelvin sign in the text: k is looked for cell by cell.
        QTest::newRow("through the cells") << "k";
    }
    void stopsWhenCancelled() {
        QFETCH(QString, text);
        TestEnvironment env;
        const auto file =
            load(env, QByteArray("a,b\n").repeated(400000) + "needle,\xe2\x84\xaa\n", 2);
        LoadProgress progress;
        // Cancelled before the search starts, so the outcome does not depend on timing.
        progress.cancel();
        const SearchOutcome outcome = findCell(*file, 2, query(text), CellPosition{0, 0},
                                               SearchDirection::Forward, &progress);
        QVERIFY(outcome.cancelled);
        QVERIFY(!outcome.found);
        // The same search with a fresh progress reaches the match in the last row, so the empty
        // result above came from cancelling and not from a missing match.
        LoadProgress running;
        QCOMPARE(foundOf(findCell(*file, 2, query(text), CellPosition{0, 0},
                                  SearchDirection::Forward, &running)),
                 (Found{400000, text == "needle" ? 0 : 1}));
    }

    // The key search of find and filter finds the same first place at every
    // instruction level as a plain comparison at every place.
    void keySearchAgreesAtEveryLevel_data() {
        QTest::addColumn<bool>("foldCase");
        QTest::addColumn<int>("keyLength");
        for (const bool fold : {false, true}) {
            // The lengths run from a single byte to more than two 16-byte SSE2 registers; 17 is
            // one byte more than a register holds.
            for (const int length : {1, 2, 3, 5, 17, 40})
                QTest::addRow("%s, %d bytes", fold ? "any case" : "matching case", length)
                    << fold << length;
        }
    }
    void keySearchAgreesAtEveryLevel() {
        QFETCH(bool, foldCase);
        QFETCH(int, keyLength);
        QRandomGenerator random(quint32(qHash(QTest::currentDataTag())));
        // Few different bytes make short keys turn up often, while keys of 17 bytes or more are
        // almost surely absent. The two bytes of an accented letter are drawn separately, so the
        // text need not be valid UTF-8.
        const QByteArray alphabet("abAB, \"\xC3\xA9");
        const auto randomBytes = [&](int n, const QByteArray& from) {
            QByteArray out;
            for (int i = 0; i < n; ++i)
                out += from[random.bounded(int(from.size()))];
            return out;
        };
        const QByteArray text = randomBytes(3000, alphabet);
        RawKey key;
        key.foldCase = foldCase;
        key.bytes = randomBytes(keyLength, "abAB");
        // Only the text is folded while comparing, so the key must be in lower case already; a
        // capital left in it could never match.
        if (foldCase)
            key.bytes = key.bytes.toLower();
        // Setting bit 0x20 turns 'A' (0x41) into 'a' (0x61). The range check keeps other bytes as
        // they are: 0xC3 would otherwise become 0xE3.
        const auto fold = [&](char c) {
            return foldCase && c >= 'A' && c <= 'Z' ? char(c | 0x20) : c;
        };
        // Reads keyLength bytes from p without a bounds check; the loop below calls it only where
        // the whole key fits in the text.
        const auto matchesAt = [&](std::size_t p) {
            for (int i = 0; i < keyLength; ++i) {
                if (fold(text[qsizetype(p) + i]) != key.bytes[i])
                    return false;
            }
            return true;
        };
        const auto end = std::size_t(text.size());
        for (std::size_t from = 0; from < end; from += 1 + random.bounded(40)) {
            // Runs from from + 1 up to end + 20, so a limit beyond the end of the text is tried
            // too.
            const std::size_t before = from + 1 + random.bounded(int(end - from + 20));
            std::size_t expected = end;
            // The limit is on where a match begins, not where it ends: with before at from + 1, a
            // key of five bytes is still compared in full at from. With no match the answer stays
            // end.
            for (std::size_t p = from; p < before && p + std::size_t(keyLength) <= end; ++p) {
                if (matchesAt(p)) {
                    expected = p;
                    break;
                }
            }
            for (const CpuLevel level : RandomText::everyLevel()) {
                const RandomText::LevelLimit limit(level);
                const std::size_t found = findKey(text.constData(), from, before, end, key);
                if (found != expected)
                    QFAIL(qPrintable(QStringLiteral("at %1 level, from %2 before %3: %4, not %5")
                                         .arg(RandomText::levelName(level))
                                         .arg(from)
                                         .arg(before)
                                         .arg(found)
                                         .arg(expected)));
            }
        }
    }

    void quotesBetweenTheTextsCharactersAreNoObstacle() {
        // The second row's cell shows ab"cd, its quote written twice in the file.
        TestEnvironment env;
        LoadRequest request(env.writeFile("q.csv", "x,ab\ny,\"ab\"\"cd\"\n"), QStringLiteral(","),
                            2);
        // load() sets only the path, delimiter and column count, so the request is built here to
        // have quotes enclose a cell.
        request.quoted = true;
        const auto file = loadDataFile(request);
        QVERIFY(file);
        // The file has b""c where the cell has b"c, so the query's bytes do not occur in the file
        // as they stand, whatever the case.
        const SearchOutcome outcome =
            findCell(*file, 2, query("B\"C"), std::nullopt, SearchDirection::Forward);
        QCOMPARE(foundOf(outcome), Found({1, 1}));
    }
};

// Runs without a GUI application, as nothing here opens a window.
QTEST_GUILESS_MAIN(TestCellSearch)
#include "tst_cellsearch.moc"
