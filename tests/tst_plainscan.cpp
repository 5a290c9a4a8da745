// The loader's scan of unquoted text, at every instruction level, against the
// reference reading (ReferenceSplit.h; tst_fieldparser holds the grid's first
// field extraction to the same reading).

#include "core/load/DataFileLoader.h"
#include "core/split/FieldParser.h" // the grid's slots
#include "platform/TextCodec.h"
#include "platform/TextLines.h"
#include "RandomText.h"
#include "ReferenceSplit.h"
#include "TestEnvironment.h"

#include <QTest>

using namespace RandomText;

class TestPlainScan : public QObject {
    Q_OBJECT
private slots:
    // Small files at every level, in one piece and in tiny pieces read as two
    // halves; larger ones take the levels in turn: read in many pieces, in two
    // halves of one piece each, or as the program reads them (two halves past
    // its threshold of a mebibyte).
    void fastPathMatchesFieldExtraction_data() {
        QTest::addColumn<QByteArray>("delimiter");
        QTest::addColumn<QString>("flavour");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>(
            "chunk"); // 0: as the program reads; otherwise tiny pieces in two halves
        QTest::addColumn<CpuLevel>("level");
        QTest::addColumn<int>("threshold"); // for two halves; 0: the program's
        const QList<QByteArray> delimiters{",", ";", "\t", "::", "|", ":,", ""};
        const QStringList flavours{"ascii", "utf8", "1252"};
        quint32 seed = 1;
        int group = 0;
        const auto add = [&](const char* name, const QByteArray& d, const QString& flavour,
                             int size, int columns, int chunk, CpuLevel level, int threshold = 0) {
            QTest::addRow("'%s' %s %s, %s", d.constData(), qPrintable(flavour), name,
                          levelName(level))
                << d << flavour << size << columns << chunk << level << threshold;
        };
        for (const QByteArray& d : delimiters) {
            for (const QString& flavour : flavours) {
                const int columns = int(1 + seed * 7 % 30);
                for (const CpuLevel level : everyLevel()) {
                    add("small", d, flavour, 4000, columns, 0, level);
                    add("small pieces", d, flavour, 4000, columns, int(1 + seed * 13 % 70), level);
                }
                // Each large kind meets every level, and every flavour at each,
                // as the groups go by.
                if (group % 4 == 0)
                    add("as read", d, flavour, 1'500'000, int(1 + seed * 11 % 28), 0,
                        levelOfRow(group));
                else
                    add("two halves", d, flavour, 200'000, int(1 + seed * 11 % 28), 0,
                        levelOfRow(group), 128 << 10);
                add("many pieces", d, flavour, 150'000, int(1 + seed * 5 % 28), 4093,
                    levelOfRow(group + 2));
                ++seed;
                ++group;
            }
        }
        // A delimiter that is one byte in Windows-1252 but two in UTF-8.
        QTest::newRow("section sign utf8")
            << QByteArray("\xC2\xA7") << "utf8" << 4000 << 9 << 3 << CpuLevel::Avx512 << 0;
        QTest::newRow("section sign 1252")
            << QByteArray("\xA7") << "1252" << 4000 << 9 << 3 << CpuLevel::Avx512 << 0;
        QTest::newRow("tiny") << QByteArray(",") << "ascii" << 1 << 3 << 1 << CpuLevel::Avx512 << 0;
    }
    void fastPathMatchesFieldExtraction() {
        QFETCH(QByteArray, delimiter);
        QFETCH(QString, flavour);
        QFETCH(int, size);
        QFETCH(int, columns);
        QFETCH(int, chunk);
        QFETCH(CpuLevel, level);
        QFETCH(int, threshold);
        const LevelLimit limit(level);
        TestEnvironment env;
        QRandomGenerator random(quint32(qHash(QTest::currentDataTag())));
        const QByteArray bytes = plain(random, delimiter, flavour, size);
        const QString path = env.writeFile("data.txt", bytes);
        const TextEncoding encoding = detectEncoding(textBeforeNul(bytes));
        const QString delimiterText = decodeText(delimiter, encoding);

        LoadRequest request{path, delimiterText, columns};
        if (chunk > 0) {
            request.readChunk = std::size_t(chunk);
            request.parallelThreshold = 1;
        }
        if (threshold > 0)
            request.parallelThreshold = std::size_t(threshold);
        const auto file = loadDataFile(request);
        QVERIFY(file);
        const QStringList lines = decodeLines(bytes);
        QCOMPARE(file->lineCount(), std::size_t(lines.size()));
        QCOMPARE(file->encoding(), encoding);
        const int filled = std::min(columns, kSlotCount);
        const ReferenceSplit::Options options = ReferenceSplit::unquoted(delimiterText);
        const QList<ReferenceSplit::Record> records =
            ReferenceSplit::read(ReferenceSplit::linesText(lines), options);
        QCOMPARE(records.size(), lines.size());
        std::vector<QStringList> expected;
        for (const ReferenceSplit::Record& r : records)
            expected.push_back(ReferenceSplit::cellsOf(r, filled, options));
        // Each record on its own, as the grid reads it: its text always, its
        // cells where the file is small (large files' cells are read in blocks
        // below, through the same cutting).
        const bool small = size <= 4000;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const std::size_t k = std::size_t(i);
            if (file->lineText(k) != lines[i])
                QCOMPARE(file->lineText(k), lines[i]);
            if (small && file->cells(k, filled) != expected[k])
                QCOMPARE(file->cells(k, filled), expected[k]);
        }
        // Every record in blocks, as find, sort and filter read them.
        QCOMPARE(recordsMatchingInBlocks(*file, expected, filled), file->lineCount());
        QCOMPARE(int(file->widestFields().size()), columns);
        QCOMPARE(file->widestFields(), ReferenceSplit::widestOf(records, columns, options));
    }
};

QTEST_GUILESS_MAIN(TestPlainScan)
#include "tst_plainscan.moc"
