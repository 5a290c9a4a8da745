// Lines left out before the records (a title, a date, several header lines)
// and at the end (footnotes, a total): the loader leaves them out on both of
// its roads, in pieces of every size, against the plain reading of
// ReferenceSplit.h; a file with a footer that grows is loaded afresh.

#include "core/load/DataFileLoader.h"
#include "LoadedAsReference.h"
#include "platform/TextCodec.h"
#include "RandomText.h"
#include "ReferenceSplit.h"
#include "TestEnvironment.h"

#include <array>
#include <QFile>
#include <QTest>

namespace {

// Lines a table's file has around it: quotes, delimiters and every break.
const QByteArray kPreamble =
    "Prices of the week \xC3\xA9t\xC3\xA9\r\n\"made\" 2024-05-01, by hand\r\n\n"
    "one \"open, quote\rlast line before\n";
const QByteArray kFooter = "\n\"Total\",12,\"a\r\nnote: \"first\" is a draft\r\n\"end";

} // namespace

class TestOuterLines : public QObject {
    Q_OBJECT
private slots:
    void outerLinesLeftOutMatchReference_data() {
        QTest::addColumn<QByteArray>("delimiter");
        QTest::addColumn<QString>("flavour");
        QTest::addColumn<bool>("quoted");
        QTest::addColumn<bool>("header");
        QTest::addColumn<int>("skip");
        QTest::addColumn<int>("footer");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("threshold");
        QTest::addColumn<int>("chunk");
        int seed = 0;
        // The road in pieces (a one-byte delimiter, no footer) and the road
        // through memory, each in one range and in two, read in pieces of
        // many sizes.
        for (const QByteArray& d : {QByteArray(","), QByteArray("::")}) {
            for (const char* flavour : {"ascii", "utf8", "1252"}) {
                for (const bool quoted : {false, true}) {
                    for (const int footer : {0, 1, 3}) {
                        ++seed;
                        const int skip = seed % 6;
                        const bool header = seed % 2 == 0;
                        const int chunk = std::array{1, 2, 3, 4, 5, 7, 9, 64, 4096}[seed % 9];
                        const QByteArray kind = QByteArray(flavour) + (quoted ? " quoted" : "") +
                                                (header ? " header" : "");
                        QTest::addRow("'%s' %s, skip %d, footer %d, one range", d.constData(),
                                      kind.constData(), skip, footer)
                            << d << QString(flavour) << quoted << header << skip << footer << 3000
                            << (1 << 20) << chunk;
                        QTest::addRow("'%s' %s, skip %d, footer %d, two ranges", d.constData(),
                                      kind.constData(), skip, footer)
                            << d << QString(flavour) << quoted << header << skip << footer
                            << 20'000 + seed * 97 << 1 + seed % 7 << chunk;
                        // So few records that the second range starts among
                        // the lines before them.
                        QTest::addRow("'%s' %s, skip %d, footer %d, half in the preamble",
                                      d.constData(), kind.constData(), skip, footer)
                            << d << QString(flavour) << quoted << header << skip << footer << 30
                            << 1 << chunk;
                    }
                }
            }
        }
    }
    void outerLinesLeftOutMatchReference() {
        QFETCH(QByteArray, delimiter);
        QFETCH(QString, flavour);
        QFETCH(bool, quoted);
        QFETCH(bool, header);
        QFETCH(int, skip);
        QFETCH(int, footer);
        QFETCH(int, size);
        QFETCH(int, threshold);
        QFETCH(int, chunk);
        TestEnvironment env;
        QRandomGenerator random(quint32(qHash(QTest::currentDataTag())));
        const QByteArray body = quoted ? RandomText::quoted(random, delimiter, flavour, size)
                                       : RandomText::plain(random, delimiter, flavour, size);
        // Before text of UTF-8, a title in Windows-1252: the file's encoding.
        QByteArray preamble = kPreamble;
        if (flavour == "utf8")
            preamble.replace("\xC3\xA9", "\xE9");
        const QByteArray bytes = preamble + body + kFooter;
        const TextEncoding encoding = detectEncoding(bytes);
        const QString text = decodeText(bytes, encoding);
        ReferenceSplit::Options options{decodeText(delimiter, encoding), quoted, QString(), header};
        options.skipLines = skip;
        options.footerLines = footer;
        const QList<ReferenceSplit::Record> records = ReferenceSplit::read(text, options);

        const int columns = int(1 + random.bounded(8));
        LoadRequest request{env.writeFile("data.txt", bytes), options.delimiter, columns};
        request.quoted = quoted;
        request.headerLine = header;
        request.skipLines = skip;
        request.footerLines = footer;
        request.parallelThreshold = std::size_t(threshold);
        request.readChunk = std::size_t(chunk);
        request.readBlock = 4096;
        const auto file = loadDataFile(request);
        QVERIFY(file);
        std::vector<QStringList> expected;
        LoadedAsReference::compare(*file, records, columns, options, &expected);
        if (QTest::currentTestFailed())
            return;
    }

    // Lines skipped and left out at the end of a small file, counted as a
    // text editor counts them: the last break starts no line, a blank line is
    // one, and more lines than the file has leave nothing.
    void linesCountedAsAnEditorDoes_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("skip");
        QTest::addColumn<int>("footer");
        QTest::addColumn<QStringList>("header");
        QTest::addColumn<QStringList>("last");
        QTest::addColumn<int>("records");
        const QByteArray table = "Title\r\n\r\nid;name\r\n1;a\r\n2;b\r\n\r\nTotal;2\r\n";
        QTest::newRow("title and blank line")
            << table << 2 << 2 << QStringList{"id", "name"} << QStringList{"2", "b"} << 2;
        QTest::newRow("no last break") << table.chopped(2) << 2 << 2 << QStringList{"id", "name"}
                                       << QStringList{"2", "b"} << 2;
        QTest::newRow("one footer line")
            << table << 2 << 1 << QStringList{"id", "name"} << QStringList{"", ""} << 3;
        QTest::newRow("CR alone ends lines")
            << QByteArray("x\ry\rid;name\r1;a\rend") << 2 << 1 << QStringList{"id", "name"}
            << QStringList{"1", "a"} << 1;
        QTest::newRow("more lines than the file")
            << table << 5 << 5 << QStringList{} << QStringList{} << 0;
    }
    void linesCountedAsAnEditorDoes() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, skip);
        QFETCH(int, footer);
        QFETCH(QStringList, header);
        QFETCH(QStringList, last);
        QFETCH(int, records);
        TestEnvironment env;
        LoadRequest request{env.writeFile("data.txt", bytes), ";", 2};
        request.headerLine = true;
        request.skipLines = skip;
        request.footerLines = footer;
        const auto file = loadDataFile(request);
        QVERIFY(file);
        QCOMPARE(file->hasHeader(), !header.isEmpty());
        if (file->hasHeader())
            QCOMPARE(file->headerCells(2), header);
        QCOMPARE(file->lineCount(), std::size_t(records));
        if (records > 0)
            QCOMPARE(file->cells(file->lineCount() - 1, 2), last);
    }

    // Growth after lines skipped is indexed as it comes; growth of a file with
    // footer lines moves the footer, so the file is loaded afresh.
    void growth_data() {
        QTest::addColumn<int>("footer");
        QTest::newRow("lines skipped") << 0;
        QTest::newRow("footer lines") << 1;
    }
    void growth() {
        QFETCH(int, footer);
        TestEnvironment env;
        const QString path = env.writeFile("data.txt", "Title\na,1\nb,2\n");
        LoadRequest request{path, ",", 2};
        request.skipLines = 1;
        request.footerLines = footer;
        const auto file = loadDataFile(request);
        QVERIFY(file);
        QCOMPARE(file->lineCount(), std::size_t(2 - footer));
        QFile grown(path);
        QVERIFY(grown.open(QIODevice::Append));
        grown.write("c,3\nd,4\n");
        grown.close();
        const auto growth = loadGrowth(*file);
        QCOMPARE(bool(growth), footer == 0);
        const auto again = growth ? growth : loadDataFile(request);
        QVERIFY(again);
        QCOMPARE(again->lineCount(), std::size_t(4 - footer));
        QCOMPARE(again->cells(0, 2), QStringList({"a", "1"}));
        QCOMPARE(again->cells(again->lineCount() - 1, 2),
                 footer ? QStringList({"c", "3"}) : QStringList({"d", "4"}));
    }
};

QTEST_GUILESS_MAIN(TestOuterLines)
#include "tst_outerlines.moc"
