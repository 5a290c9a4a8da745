#include "core/split/FieldParser.h"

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
        QTest::newRow("surrogate pair delimiter")
            << QString::fromUtf8("a😀b😀c") << QString::fromUtf8("😀") << 2 << "b";
    }
    void getsFields() {
        QFETCH(QString, line);
        QFETCH(QString, delimiter);
        QFETCH(int, n);
        QFETCH(QString, field);
        QCOMPARE(fieldOf(line, n, delimiter).value_or("<none>"), field);
    }

    void splitsRecordsIntoSlots() {
        RecordSlots record;
        record.fill("old");
        splitRecordInto(u"a,b", 1, u",", record);
        QCOMPARE(record[0], QString("a"));
        QCOMPARE(record[1], QString("old"));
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
        QCOMPARE(widestFieldLengthOf(lines, 2, u",", 1), 2);
        QCOMPARE(widestFieldLengthOf(lines, 3, u",", 1), 6); // 'de' repeats for line 1
        QCOMPARE(widestFieldLengthOf(lines, 1, u",", 10), 10);
        QCOMPARE(widestFieldLengthOf({}, 1, u",", 0), 0);
    }

    void columnWidths() {
        QCOMPARE(columnWidthForLength(0), 0);
        QCOMPARE(columnWidthForLength(20), 140);
        QCOMPARE(columnWidthForLength(21), 105);
    }
};

QTEST_GUILESS_MAIN(TestFieldParser)
#include "tst_fieldparser.moc"
