/*
 * Pins down how a line is cut into fields at a delimiter, with quotes given no special meaning.
 * Fixed rows state the expected field for each edge case, and random lines are then cut both by
 * fieldOf and by the slower-to-read reference, which must agree. The remaining tests cover filling
 * a record's slots from a line, measuring a column's widest field and turning that length into a
 * column width. Each test builds its own input, so they share no state and can run in any order.
 */
#include "core/split/FieldParser.h"
#include "ReferenceSplit.h"

#include <QRandomGenerator>

#include <QTest>

class TestFieldParser : public QObject {
    Q_OBJECT
private slots:
    void getsFields_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("field"); // "<none>" for nothing
        QTest::newRow("first") << "a,b,c"
                               << "," << 1 << "a";
        QTest::newRow("middle") << "a,b,c"
                                << "," << 2 << "b";
        QTest::newRow("last") << "a,b,c"
                              << "," << 3 << "c";
        // A line that has a delimiter gives an empty field for a number past its last, while a
        // line without one gives nothing at all, even for field 1.
        QTest::newRow("past the last") << "a,b,c"
                                       << "," << 4 << "";
        QTest::newRow("far past") << "a,b,c"
                                  << "," << 9 << "";
        QTest::newRow("empty middle") << "a,,c"
                                      << "," << 2 << "";
        QTest::newRow("empty first") << ",b"
                                     << "," << 1 << "";
        QTest::newRow("after leading") << ",b"
                                       << "," << 2 << "b";
        QTest::newRow("empty last") << "a,b,"
                                    << "," << 3 << "";
        QTest::newRow("no delimiter") << "abc"
                                      << "," << 1 << "<none>";
        QTest::newRow("untrimmed") << " a , b "
                                   << "," << 2 << " b ";
        // The whole delimiter ends a field, but the next field starts one character after that
        // point: in "a::b" the cut is at index 1 and field 2 starts at index 2, giving ":b".
        QTest::newRow("two characters") << "a::b"
                                        << "::" << 2 << ":b";
        QTest::newRow("two characters, first") << "a::b"
                                               << "::" << 1 << "a";
        QTest::newRow("empty delimiter") << "a,b"
                                         << "" << 1 << "<none>";
        QTest::newRow("zero") << "a,b"
                              << "," << 0 << "<none>";
        QTest::newRow("negative") << "a,b"
                                  << "," << -1 << "<none>";
        QTest::newRow("non-ascii delimiter") << "x§y§z"
                                             << "§" << 3 << "z";
        // The emoji takes two UTF-16 units yet is skipped whole, unlike "::", so the step past a
        // delimiter is one code point and not one QChar.
        QTest::newRow("surrogate pair delimiter")
            << QString::fromUtf8("a😀b😀c") << QString::fromUtf8("😀") << 2 << "b";
    }
    void getsFields() {
        QFETCH(QString, line);
        QFETCH(QString, delimiter);
        QFETCH(int, n);
        QFETCH(QString, field);
        // The placeholder keeps a missing field apart from an empty one, which a plain QString
        // could not.
        QCOMPARE(fieldOf(line, n, delimiter).value_or("<none>"), field);
    }

    // The per-line extraction and the reference reading that the scanners are
    // held to cut random lines alike.
    void agreesWithReference_data() {
        QTest::addColumn<QString>("delimiter");
        QTest::newRow("comma") << ",";
        QTest::newRow("two characters") << "::";
        QTest::newRow("repeating") << "aa";
        QTest::newRow("non-ascii") << QString::fromUtf8("§");
        QTest::newRow("surrogate pair") << QString::fromUtf8("😀");
    }
    void agreesWithReference() {
        QFETCH(QString, delimiter);
        QRandomGenerator random(quint32(qHash(QTest::currentDataTag())));
        // The delimiter's first unit alone makes near misses: a single ":" for "::", or half of a
        // surrogate pair.
        const QStringList pieces{delimiter, delimiter.left(1), "a", " ", "b", "é", "\"", ":"};
        for (int round = 0; round < 500; ++round) {
            QString line;
            for (int i = int(random.bounded(12)); i > 0; --i)
                line += pieces[random.bounded(pieces.size())];
            const auto records = ReferenceSplit::read(line, ReferenceSplit::unquoted(delimiter));
            const QStringList fields = records.isEmpty() ? QStringList() : records[0].raw;
            // Runs two past the last field to cover numbers beyond the end; a line without fields
            // is still asked for fields 1 and 2.
            for (int n = 1; n <= fields.size() + 2; ++n) {
                const std::optional<QString> expected =
                    fields.isEmpty() ? std::nullopt : std::optional<QString>(fields.value(n - 1));
                QCOMPARE(fieldOf(line, n, delimiter), expected);
            }
        }
    }

    void splitsRecordsIntoSlots() {
        RecordSlots record;
        record.fill("old");
        splitRecordInto(u"a,b", 1, u",", record);
        QCOMPARE(record[0], QString("a"));
        QCOMPARE(record[1], QString("old"));
        // Without a delimiter the three requested slots are emptied, not left with their earlier
        // text, and the slot after them stays untouched.
        splitRecordInto(u"abc", 3, u",", record);
        QCOMPARE(record[0], QString());
        QCOMPARE(record[2], QString());
        QCOMPARE(record[3], QString("old"));
        splitRecordInto(u"1,2,3", 40, u",", record);
        QCOMPARE(record[2], QString("3"));
        QCOMPARE(record[26], QString()); // fields the line does not have are empty
    }

    void measuresTheWidestField() {
        const QStringList lines{"abc,de", "no delimiter at all here", " x ,y,zzzzzz"};
        QCOMPARE(widestFieldLengthOf(lines, 1, u",", 1), 3);
        // The line without a delimiter adds no length here, long as it is, so "de" decides.
        QCOMPARE(widestFieldLengthOf(lines, 2, u",", 1), 2);
        QCOMPARE(widestFieldLengthOf(lines, 3, u",", 1), 6); // 'de' repeats for line 1
        // The last argument is a floor: the widest first field has 3 characters, so 10 wins.
        QCOMPARE(widestFieldLengthOf(lines, 1, u",", 10), 10);
        QCOMPARE(widestFieldLengthOf({}, 1, u",", 0), 0);
    }

    void columnWidths() {
        QCOMPARE(columnWidthForLength(0), 0);
        // 20 characters get 7 each and 21 get 5 each, so the width drops from 140 to 105 as the
        // length passes 20.
        QCOMPARE(columnWidthForLength(20), 140);
        QCOMPARE(columnWidthForLength(21), 105);
    }
};

QTEST_GUILESS_MAIN(TestFieldParser)
#include "tst_fieldparser.moc"
