// Types whose blank lines are no records: the loader passes them over as it
// passes over comment lines, on both of its roads through memory (one range,
// and two that meet), against the plain reading of ReferenceSplit.h; a header
// after blank lines; growth of such a file is loaded afresh.

#include "core/load/DataFileLoader.h"
#include "LoadedAsReference.h"
#include "platform/TextCodec.h"
#include "RandomText.h"
#include "ReferenceSplit.h"
#include "TestEnvironment.h"

#include <QFile>
#include <QTest>

namespace {

// text as UTF-16 LE with its byte-order mark.
QByteArray asUtf16(const QString& text) {
    QByteArray bytes("\xFF\xFE");
    bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    return bytes;
}

} // namespace

class TestBlankLines : public QObject {
    Q_OBJECT
private slots:
    void blankLinesLeftOutMatchReference_data() {
        QTest::addColumn<QByteArray>("delimiter");
        QTest::addColumn<QString>("flavour"); // "utf16": ASCII text written as UTF-16
        QTest::addColumn<bool>("quoted");
        QTest::addColumn<QString>("comment");
        QTest::addColumn<bool>("header");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("threshold"); // below it one range; above, two that meet
        int seed = 0;
        for (const QByteArray& d : {QByteArray(","), QByteArray("::")}) {
            for (const char* flavour : {"ascii", "utf8", "1252", "utf16"}) {
                for (const bool quoted : {false, true}) {
                    for (const QString& comment : {QString(), QString("#")}) {
                        ++seed;
                        const bool header = seed % 2 == 0;
                        const QByteArray kind = QByteArray(flavour) + (quoted ? " quoted" : "") +
                                                (comment.isEmpty() ? "" : " comments") +
                                                (header ? " header" : "");
                        QTest::addRow("'%s' %s, one range", d.constData(), kind.constData())
                            << d << QString(flavour) << quoted << comment << header << 3000
                            << (1 << 20);
                        QTest::addRow("'%s' %s, two ranges", d.constData(), kind.constData())
                            << d << QString(flavour) << quoted << comment << header
                            << 60'000 + seed * 97 << 1 + seed % 7;
                    }
                }
            }
        }
    }
    void blankLinesLeftOutMatchReference() {
        QFETCH(QByteArray, delimiter);
        QFETCH(QString, flavour);
        QFETCH(bool, quoted);
        QFETCH(QString, comment);
        QFETCH(bool, header);
        QFETCH(int, size);
        QFETCH(int, threshold);
        TestEnvironment env;
        QRandomGenerator random(quint32(qHash(QTest::currentDataTag())));
        const bool utf16 = flavour == "utf16";
        const QString made = utf16 ? "ascii" : flavour;
        // Blank lines of every kind of break, often several in a row.
        QByteArray body = quoted ? RandomText::quoted(random, delimiter, made, size)
                                 : RandomText::plain(random, delimiter, made, size);
        body.replace("\n\r", "\n\r\n\n\r\r\n");
        const TextEncoding encoding = detectEncoding(body);
        const QString text = decodeText(body, encoding);
        ReferenceSplit::Options options{decodeText(delimiter, encoding), quoted, comment, header};
        options.skipBlankLines = true;
        const QList<ReferenceSplit::Record> records = ReferenceSplit::read(text, options);

        const int columns = int(1 + random.bounded(8));
        LoadRequest request{env.writeFile("data.txt", utf16 ? asUtf16(text) : body),
                            options.delimiter, columns};
        request.quoted = quoted;
        request.commentPrefix = comment;
        request.headerLine = header;
        request.blankLinesAreRecords = false;
        request.parallelThreshold = std::size_t(threshold);
        request.readChunk = request.readBlock = 4096;
        const auto file = loadDataFile(request);
        QVERIFY(file);
        std::vector<QStringList> expected;
        LoadedAsReference::compare(*file, records, columns, options, &expected);
        if (QTest::currentTestFailed())
            return;
        // Records copied out one by one, as export copies a sorted view, end
        // where they end in the file.
        std::vector<std::size_t> backwards;
        for (std::size_t i = file->lineCount(); i-- > 0;)
            backwards.push_back(i);
        std::vector<char> buffer;
        const auto copied = file->copiedRows(*file->text().rangeCopier(), backwards.data(),
                                             backwards.size(), buffer);
        QVERIFY(copied);
        for (std::size_t k = 0; k < backwards.size(); ++k) {
            if (copied->cells(k, columns) != expected[backwards[k]])
                QCOMPARE(copied->cells(k, columns), expected[backwards[k]]);
        }
    }

    // A header line after blank lines (and comment lines) is the first line
    // that is neither; with blank lines as records the first blank line is the
    // header, as it always was.
    void headerAfterBlankLines_data() {
        QTest::addColumn<bool>("blankLinesAreRecords");
        QTest::addColumn<QStringList>("header");
        QTest::addColumn<int>("records");
        QTest::newRow("blank lines left out") << false << QStringList{"id", "name"} << 2;
        QTest::newRow("blank lines are records") << true << QStringList{"", ""} << 7;
    }
    void headerAfterBlankLines() {
        QFETCH(bool, blankLinesAreRecords);
        QFETCH(QStringList, header);
        QFETCH(int, records);
        TestEnvironment env;
        LoadRequest request{env.writeFile("data.txt", "\n\r\n# made today\r\n\rid;name\n\n1;a\r\n"
                                                      "\r\n2;b\n"),
                            ";", 2};
        request.headerLine = true;
        request.commentPrefix = "#";
        request.blankLinesAreRecords = blankLinesAreRecords;
        const auto file = loadDataFile(request);
        QVERIFY(file);
        QCOMPARE(file->headerCells(2), header);
        QCOMPARE(file->lineCount(), std::size_t(records));
        QCOMPARE(file->cells(file->lineCount() - 1, 2), QStringList({"2", "b"}));
    }

    // Growth is not indexed where blank lines are left out: the file is loaded
    // afresh, and then its new blank lines are no records either.
    void growthIsLoadedAfresh() {
        TestEnvironment env;
        const QString path = env.writeFile("data.txt", "a,1\n\nb,2\n");
        LoadRequest request{path, ",", 2};
        request.blankLinesAreRecords = false;
        const auto file = loadDataFile(request);
        QVERIFY(file);
        QCOMPARE(file->lineCount(), std::size_t(2));
        QFile grown(path);
        QVERIFY(grown.open(QIODevice::Append));
        grown.write("\r\n\nc,3\n\n");
        grown.close();
        QVERIFY(!loadGrowth(*file));
        const auto again = loadDataFile(request);
        QVERIFY(again);
        QCOMPARE(again->lineCount(), std::size_t(3));
        QCOMPARE(again->cells(2, 2), QStringList({"c", "3"}));
    }
};

QTEST_GUILESS_MAIN(TestBlankLines)
#include "tst_blanklines.moc"
