/*
 * Checks that filterRows picks the same records as a slow, plain search over the cells. Random
 * lines are made from a fixed seed, written to a file and loaded; then the filter and the
 * reference run the same query, and their record numbers are compared as lists. Further tests
 * cover the message for an invalid pattern, quotes doubled in the file, and a cancel, after which
 * there must be no result at all.
 */
#include "core/load/DataFileLoader.h"
#include "core/rows/RowFilter.h"
#include "core/work/LoadProgress.h"
#include "TestEnvironment.h"

#include <QRegularExpression>
#include <QTest>
#include <random>

// Lets a whole query be a column of a test table and be fetched from it. It has to stand outside
// the unnamed namespace and before the first use of the type in a table.
Q_DECLARE_METATYPE(RowFilterQuery)

namespace {

std::shared_ptr<const DataFile> load(TestEnvironment& env, const QByteArray& bytes, int columns,
                                     bool quoted) {
    LoadRequest request(env.writeFile("data.csv", bytes), QStringLiteral(","), columns);
    request.quoted = quoted;
    return loadDataFile(request);
}

// The records with a matching cell, each cell cut on its own and tested the plain way.
QList<int> referenceMatches(const DataFile& file, int columns, const RowFilterQuery& query) {
    // Anchoring makes the pattern cover the whole cell: a.* then matches ann but not Bann. The
    // pattern is built for plain queries too, but is consulted only when the query asks for a
    // regular expression.
    const QRegularExpression pattern(
        query.wholeCell ? QRegularExpression::anchoredPattern(query.text) : query.text,
        query.matchCase ? QRegularExpression::NoPatternOption
                        : QRegularExpression::CaseInsensitiveOption);
    const Qt::CaseSensitivity cs = query.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    QList<int> matches;
    for (std::size_t i = 0; i < file.lineCount(); ++i) {
        const QStringList cells = file.cells(i, columns);
        for (int c = 0; c < columns; ++c) {
            // A negative column searches them all. A column past the last, such as 3 of 3, equals
            // no c, so nothing matches.
            if (query.column >= 0 && c != query.column)
                continue;
            const bool match = query.regularExpression ? pattern.match(cells[c]).hasMatch()
                               : query.wholeCell       ? cells[c].compare(query.text, cs) == 0
                                                       : cells[c].contains(query.text, cs);
            if (match) {
                matches << int(i);
                // One matching cell is enough; going on would list the record once for each
                // further match.
                break;
            }
        }
    }
    return matches;
}

QList<int> listOf(const RowOrder& order) {
    QList<int> list;
    for (std::size_t row = 0; row < order.size(); ++row)
        list << int(order[row]);
    return list;
}

// Lines of three fields of words with both cases, accents, quotes and the
// Kelvin sign and long s, which ignoring case are k and s.
QByteArray generated(int lines, bool quoted) {
    // The fixed seed gives the same lines on each run, and the reference and the filter read the
    // same file.
    std::mt19937 random(11);
    const QStringList pieces = {"ab", "AB", "é",   "É",   "k", "K", "\u212A", "s", "\u017F",
                                " ",  "x",  "Ann", "ann", "7", ".", "\"\"",   "ß", "SS"};
    QByteArray bytes;
    for (int i = 0; i < lines; ++i) {
        QStringList fields;
        for (int f = 0; f < 3; ++f) {
            QString field;
            // Zero to three pieces, so some fields are empty, which the queries for empty text
            // need.
            for (int n = int(random() % 4); n > 0; --n)
                field += pieces[int(random() % pieces.size())];
            // A field without quotes may be wrapped in them, half the time with a comma inside: ab
            // becomes "ab,x" and reads as the cell ab,x. In a plain file the quotes are removed
            // again below, so the comma stays and cuts the line into more fields than three.
            if (!field.contains(u'"') && (quoted || random() % 3 == 0))
                field = u'"' + field + (random() % 2 ? QStringLiteral(",x\"") : u"\""_qs);
            fields << (quoted ? field : field.remove(u'"'));
        }
        // Every fifth line ends in LF and the others in CRLF, so both line ends occur in one file.
        bytes += fields.join(u',').toUtf8() + (i % 5 == 0 ? "\n" : "\r\n");
    }
    // The closing line has a single field, so its other columns are missing, and it holds a match
    // for ann.
    return bytes + "no delimiter ann\n";
}

// Takes the column before the regular flag, while the struct has them the other way round; the
// braces put them back in its order. The defaults search all columns for plain text in either
// case.
RowFilterQuery query(const QString& text, bool matchCase = false, int column = -1,
                     bool regular = false, bool whole = false) {
    return {text, matchCase, regular, column, whole};
}

} // namespace

class TestRowFilter : public QObject {
    Q_OBJECT

private slots:
    void picksTheRecordsAsTheStraightforwardWay_data() {
        QTest::addColumn<RowFilterQuery>("what");
        QTest::addColumn<bool>("quoted");
        QTest::addColumn<int>("lines");
        for (const bool quoted : {false, true}) {
            const char* how = quoted ? "quoted" : "plain";
            QTest::addRow("%s: ann", how) << query("ann") << quoted << 3000;
            QTest::addRow("%s: Ann, case", how) << query("Ann", true) << quoted << 3000;
            QTest::addRow("%s: ab in column 1", how) << query("ab", false, 1) << quoted << 3000;
            QTest::addRow("%s: k, folds the Kelvin sign", how) << query("k") << quoted << 3000;
            QTest::addRow("%s: s, folds the long s", how) << query("S", false, 2) << quoted << 3000;
            QTest::addRow("%s: the Kelvin sign", how) << query("\u212A") << quoted << 3000;
            QTest::addRow("%s: accent", how) << query("é") << quoted << 3000;
            QTest::addRow("%s: a quote", how) << query("\"") << quoted << 3000;
            QTest::addRow("%s: comma", how) << query(",x") << quoted << 3000;
            QTest::addRow("%s: space", how) << query("b a") << quoted << 3000;
            // Empty text is contained in any cell, so this keeps every record, unlike the
            // whole-cell query for empty text further down, which keeps only records whose third
            // cell is empty.
            QTest::addRow("%s: empty text", how) << query("") << quoted << 3000;
            QTest::addRow("%s: column past the last", how)
                << query("a", false, 3) << quoted << 3000;
            QTest::addRow("%s: pattern", how)
                << query("^a.*[0-9]$", false, -1, true) << quoted << 3000;
            QTest::addRow("%s: pattern, case", how)
                << query("AB|é", true, 0, true) << quoted << 3000;
            QTest::addRow("%s: whole cell", how)
                << query("ab", false, -1, false, true) << quoted << 3000;
            QTest::addRow("%s: whole cell, case", how)
                << query("Ann", true, -1, false, true) << quoted << 3000;
            QTest::addRow("%s: whole cell, accent", how)
                << query("é", false, 1, false, true) << quoted << 3000;
            QTest::addRow("%s: whole cell, empty", how)
                << query("", true, 2, false, true) << quoted << 3000;
            QTest::addRow("%s: whole cell, pattern", how)
                << query("a.*", false, -1, true, true) << quoted << 3000;
        }
        // Parts of the file looked at on threads of their own, their matches
        // more than an order's chunk.
        QTest::addRow("many lines: every record") << query("") << true << 40000;
        QTest::addRow("many lines: ann") << query("ann") << false << 40000;
    }
    void picksTheRecordsAsTheStraightforwardWay() {
        QFETCH(RowFilterQuery, what);
        QFETCH(bool, quoted);
        QFETCH(int, lines);
        TestEnvironment env;
        const auto file = load(env, generated(lines, quoted), 3, quoted);
        LoadProgress progress;
        const auto matches = filterRows(*file, 3, what, &progress);
        QVERIFY(matches);
        QCOMPARE(listOf(*matches), referenceMatches(*file, 3, what));
        // A finished filter must leave the progress full, however the work was divided.
        QCOMPARE(progress.permille(), 1000);
    }

    void aPatternThatIsNotValidIsTold() {
        // The open bracket is an error only as a pattern. The same text searched for plainly is
        // valid and must give no message.
        QVERIFY(filterError(query("(a", false, -1, true)).size() > 0);
        QVERIFY(filterError(query("(a", false, -1, false)).isEmpty());
        QVERIFY(filterError(query("a|b", false, -1, true)).isEmpty());
    }

    void quotesBetweenTheTextsCharactersAreNoObstacle() {
        // The cells show ab"cd and x,"y, each quote written twice in the file:
        // quotes stand between characters the texts looked for hold side by side.
        TestEnvironment env;
        const auto file = load(env, "x,\"ab\"\"cd\"\ny,\"x,\"\"y\"\nz,bc\n", 2, true);
        QCOMPARE(file->cells(0, 2), QStringList({"x", "ab\"cd"}));
        QCOMPARE(file->cells(1, 2), QStringList({"y", "x,\"y"}));
        for (const QString text : {"b\"c", ",\"Y", "B\"CD"}) {
            // The texts differ from the cells in case: B"CD has to find ab"cd, which the file
            // holds as ab""cd.
            const auto matches = filterRows(*file, 2, query(text, false, 1));
            QVERIFY(matches);
            QCOMPARE(listOf(*matches), referenceMatches(*file, 2, query(text, false, 1)));
            // Without this, the test would also pass if the filter and the reference both found
            // nothing.
            QVERIFY(!matches->empty());
        }
    }

    void aCancelledFilterGivesNothing() {
        TestEnvironment env;
        const auto file = load(env, generated(500, false), 3, false);
        LoadProgress progress;
        // The cancel comes before the start, and the result must be empty as an optional, not an
        // order with no rows, which would mean that nothing matched.
        progress.cancel();
        QVERIFY(!filterRows(*file, 3, query("a"), &progress));
    }
};

QTEST_MAIN(TestRowFilter)
#include "tst_rowfilter.moc"
