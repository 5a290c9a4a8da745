// The loader's scan of quoted, commented and headered text, at every
// instruction level, against the plain reading of ReferenceSplit.h.

#include "core/load/DataFileLoader.h"
#include "platform/TextCodec.h"
#include "RandomText.h"
#include "ReferenceSplit.h"
#include "TestEnvironment.h"

#include <QTest>

using namespace RandomText;

// The first test compares loads of random text with the reference, record by record; the second
// gives short texts with the exact cells expected. Both carry the quoting as bytes, the quote
// first and then the escape, and make a Quoting::Rule of them.
class TestQuotedScan : public QObject {
    Q_OBJECT
private slots:
    // Small files, read in tiny pieces as two halves, at every level; larger
    // ones take the levels in turn, read in two halves of one piece each or as
    // the program reads them (two halves past its threshold of a mebibyte).
    void quotedCommentedAndHeaderedScansMatchReference_data() {
        QTest::addColumn<QByteArray>("delimiter");
        QTest::addColumn<QString>("flavour");
        QTest::addColumn<bool>("quoted");
        QTest::addColumn<QString>("comment");
        QTest::addColumn<bool>("header");
        QTest::addColumn<bool>("bom");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("chunk"); // 0: as the program reads; otherwise two halves
        QTest::addColumn<CpuLevel>("level");
        QTest::addColumn<int>("threshold"); // for two halves; 0: the program's
        // The quote character, and the escape when there is one.
        QTest::addColumn<QByteArray>("quoting");
        int seed = 0;
        for (const QByteArray& d : {QByteArray(","), QByteArray("\t"), QByteArray("::")}) {
            for (const char* flavour : {"ascii", "utf8", "1252"}) {
                for (const QByteArray& quoting : {QByteArray("\""), QByteArray(), QByteArray("'"),
                                                  QByteArray("\"\\"), QByteArray("'\\")}) {
                    for (const QString& comment : {QString(), QString("#")}) {
                        // seed numbers the 90 combinations from 1 and settles what has no loop of
                        // its own: header line, byte order mark, piece size and the level of the
                        // large row. The small rows of seed 12, for one, are UTF-8 with a header
                        // line, a mark and pieces of 13.
                        ++seed;
                        const bool header = seed % 2 == 0;
                        const bool bom = QString(flavour) == "utf8" && seed % 3 == 0;
                        const QByteArray kind = QByteArray(flavour) + " quoted by [" + quoting +
                                                "]" + (comment.isEmpty() ? "" : " comments") +
                                                (header ? " header" : "");
                        const bool quoted = !quoting.isEmpty();
                        for (const CpuLevel level : everyLevel()) {
                            QTest::addRow("'%s' %s small, %s", d.constData(), kind.constData(),
                                          levelName(level))
                                << d << QString(flavour) << quoted << comment << header << bom
                                << 3000 << 1 + seed % 61 << level << 0 << quoting;
                        }
                        const CpuLevel large = levelOfRow(seed / 2 + 2);
                        const bool asRead = seed % 4 == 0;
                        // The mark is the opposite of that in the small rows, so a combination is
                        // read both with and without it. Every fourth seed keeps the program's
                        // threshold and asks for 1,200,000, past the mebibyte of 1,048,576; the
                        // others ask for 200,000 and lower the threshold to 131,072, which still
                        // gives two halves.
                        QTest::addRow("'%s' %s %s, %s", d.constData(), kind.constData(),
                                      asRead ? "as read" : "two halves", levelName(large))
                            << d << QString(flavour) << quoted << comment << header << !bom
                            << (asRead ? 1'200'000 : 200'000) << 0 << large
                            << (asRead ? 0 : 128 << 10) << quoting;
                    }
                }
            }
        }
    }
    void quotedCommentedAndHeaderedScansMatchReference() {
        QFETCH(QByteArray, delimiter);
        QFETCH(QString, flavour);
        QFETCH(bool, quoted);
        QFETCH(QString, comment);
        QFETCH(bool, header);
        QFETCH(bool, bom);
        QFETCH(int, size);
        QFETCH(int, chunk);
        QFETCH(CpuLevel, level);
        QFETCH(int, threshold);
        QFETCH(QByteArray, quoting);
        // Named, so that it lives until the function returns and covers the load as well as the
        // later reads of cells; an unnamed temporary would end on this line.
        const LevelLimit limit(level);
        TestEnvironment env;
        QRandomGenerator random(quint32(qHash(QTest::currentDataTag())));
        // Without a second byte the escape is '\0', for a quote that is doubled inside quoted
        // text. An empty quoting still gets the double quote, since at(0) must not be called on an
        // empty array; the quoted flag is what turns quoting off.
        const Quoting::Rule rule{quoting.isEmpty() ? '"' : quoting.at(0),
                                 quoting.size() > 1 ? quoting.at(1) : '\0'};
        const QByteArray body = RandomText::requoted(
            random, RandomText::quoted(random, delimiter, flavour, size), rule.quote, rule.escape);
        const QString path =
            env.writeFile("data.txt", (bom ? QByteArray("\xEF\xBB\xBF") : "") + body);
        // Both the encoding and the reference's text come from the body without the mark, so a
        // loader that left the mark in the text would differ in its first record.
        const TextEncoding encoding = detectEncoding(body);
        const QString text = decodeText(body, encoding);
        const int columns = int(1 + random.bounded(12));
        // Half the loads know the type's field count, which tells stray quotes.
        const int fields = random.bounded(2) ? columns : 0;
        ReferenceSplit::Options options{decodeText(delimiter, encoding), quoted, comment, header,
                                        fields};
        options.quote = QLatin1Char(rule.quote);
        options.escape = rule.doubled() ? QChar() : QLatin1Char(rule.escape);
        QList<ReferenceSplit::Record> records = ReferenceSplit::read(text, options);

        LoadRequest request{path, options.delimiter, columns};
        request.fields = fields;
        request.quoted = quoted;
        request.quoting = rule;
        request.commentPrefix = comment;
        request.headerLine = header;
        // With pieces this small, quoted text, the two-byte delimiter and line breaks get cut at
        // the edge of a piece. The threshold of 1 brings in the two halves for small text too.
        if (chunk > 0) {
            request.readChunk = std::size_t(chunk);
            request.readBlock = std::size_t(chunk);
            request.parallelThreshold = 1;
        }
        if (threshold > 0)
            request.parallelThreshold = std::size_t(threshold);
        const auto file = loadDataFile(request);
        QVERIFY(file);
        const auto cellsOf = [&](const ReferenceSplit::Record& r) {
            return ReferenceSplit::cellsOf(r, columns, options);
        };
        QCOMPARE(file->hasHeader(), header && !records.isEmpty());
        // Takes the header out of records, so that the counts, cells and widest record compared
        // below are those of the data alone. This has to come before lineCount is checked.
        if (file->hasHeader())
            QCOMPARE(file->headerCells(columns), cellsOf(records.takeFirst()));
        QCOMPARE(file->lineCount(), std::size_t(records.size()));
        std::vector<QStringList> expected;
        expected.reserve(std::size_t(records.size()));
        std::size_t wider = 0, delimited = 0;
        for (const ReferenceSplit::Record& r : records) {
            expected.push_back(cellsOf(r));
            // A record adds at most one to each count: with 3 columns, five raw fields make one
            // wider record, not two.
            wider += r.raw.size() > columns;
            delimited += !r.raw.isEmpty();
        }
        // The plain comparison comes first, so QCOMPARE runs only for a record that differs, to
        // fail with the cells in its message.
        for (std::size_t i = 0; i < expected.size(); ++i) {
            if (file->cells(i, columns) != expected[i])
                QCOMPARE(file->cells(i, columns), expected[i]);
        }
        QCOMPARE(file->widestFields(), ReferenceSplit::widestOf(records, columns, options));
        // Read in blocks, as find and sort read them, the cells are the same.
        QCOMPARE(
            recordsMatchingInBlocks(*file, expected, columns, std::size_t(std::max(chunk, 1) * 40)),
            file->lineCount());
        QCOMPARE(file->notes().widerRecords, wider);
        QCOMPARE(file->notes().delimitedRecords, delimited);
    }

    // What the quoting rule makes of quotes that do not stand where quoted text
    // opens and closes: each changes its own record at most. Records are written
    // as their cells joined by "|", one a line.
    void strayQuotesChangeOnlyTheirRecord_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("fields");
        QTest::addColumn<QString>("records");
        QTest::addColumn<int>("ordinary");
        QTest::addColumn<QByteArray>("quoting"); // the quote, and the escape if any
        const QByteArray stray = "t,a,b,c\n00:15,\"0,RI-3895,x\n1,2,3,4\n5,\"q\",6,7\n";
        // The quote before 0 has no partner on its line. With four fields known it stays a
        // character, and the line remains a record of four cells.
        QTest::newRow("stray quote, fields known")
            << stray << 4 << "t|a|b|c\n00:15|\"0|RI-3895|x\n1|2|3|4\n5|q|6|7" << 1 << QByteArray();
        // The quote before q is followed by a letter and does not close the text; the one after q
        // stands before a comma and does. Three lines thus become one record, and the quote kept
        // inside it makes the count 1.
        QTest::newRow("stray quote, fields not known: up to the next closing quote")
            << stray << 0 << "t|a|b|c\n00:15|0,RI-3895,x\u21b51,2,3,4\u21b55,\"q|6|7" << 1
            << QByteArray();
        QTest::newRow("a field of two lines") << QByteArray("1,\"a\nb\",3\n4,5,6\n") << 3
                                              << "1|a\u21b5b|3\n4|5|6" << 0 << QByteArray();
        // Taken as plain text, the first line would have three fields, 1, "a and b, just as many
        // as the type; the quoted text must still run on into the second line.
        QTest::newRow("a field of two lines whose first line looks whole")
            << QByteArray("1,\"a,b\nc\",3\n4,5,6\n") << 3 << "1|a,b\u21b5c|3\n4|5|6" << 0
            << QByteArray();
        // Three quotes but a count of 2: records that hold such quotes are counted, not the
        // quotes.
        QTest::newRow("quotes inside a field are characters")
            << QByteArray("24\" monitor,5\nsaid \"hi\" twice,6\n") << 2
            << "24\" monitor|5\nsaid \"hi\" twice|6" << 2 << QByteArray();
        QTest::newRow("blanks around quoted text")
            << QByteArray("a, \"b,c\" , d\n") << 3 << "a|b,c|d" << 0 << QByteArray();
        QTest::newRow("a quote that never closes")
            << QByteArray("a,\"b\nc,d") << 0 << "a|\"b\nc|d" << 1 << QByteArray();
        QTest::newRow("doubled quotes, empty quoted text, a quote left over inside")
            << QByteArray("\"say \"\"hi\"\"\",\"\",\"a\"b\"\n") << 3 << "say \"hi\"||a\"b" << 1
            << QByteArray();
        // Only O'Brien counts as ordinary: the doubled apostrophe in it''s belongs to quoted text,
        // and a double quote is a plain character under this rule.
        QTest::newRow("single quotes: delimiters and breaks inside, an apostrophe, double quotes")
            << QByteArray("'a,b','c\nd',e\nO'Brien,x,y\n\"q\",'it''s',z\n") << 3
            << "a,b|c\u21b5d|e\nO'Brien|x|y\n\"q\"|it's|z" << 1 << QByteArray("'");
        // Inside quotes two backslashes give one and an escaped quote is no stray; outside quotes
        // the backslash means nothing special, so both stay.
        QTest::newRow("backslash: escaped quotes and backslashes, one outside quotes")
            << QByteArray("\"say \\\"hi\\\"\",a\\\\b,\"c\\\\d\"\n\"x,\\\"y\",2,3\n") << 3
            << "say \"hi\"|a\\\\b|c\\d\nx,\"y|2|3" << 0 << QByteArray("\"\\");
        QTest::newRow("backslash before a line break, inside quotes and out")
            << QByteArray("\"a\\\nb\",2\n1,x\\\ny,3\n") << 2 << "a\u21b5b|2\n1|x\\\ny|3" << 0
            << QByteArray("\"\\");
        // The escaped quote cannot close the text, and neither can the one before b. Each line
        // becomes its own record with quotes and backslashes kept, hence the count of 2.
        QTest::newRow("backslash at the end: quoted text that never closes")
            << QByteArray("1,\"x\\\"\na,\"b\\") << 0 << "1|\"x\\\"\na|\"b\\" << 2
            << QByteArray("\"\\");
        // The two backslashes before the last quote are a pair that gives one, so that quote is
        // not escaped and closes the text.
        QTest::newRow("single quotes and backslash: an escaped apostrophe, a stray one")
            << QByteArray("'it\\'s',O'Brien\n'a\\\\',b\n") << 2 << "it's|O'Brien\na\\|b" << 1
            << QByteArray("'\\");
    }

    void strayQuotesChangeOnlyTheirRecord() {
        QFETCH(QByteArray, text);
        QFETCH(int, fields);
        QFETCH(QString, records);
        QFETCH(int, ordinary);
        QFETCH(QByteArray, quoting);
        TestEnvironment env;
        const QString path = env.writeFile("data.csv", text);
        // Read whole and in pieces; in memory (comment lines force it) and as read.
        for (const bool inMemory : {false, true}) {
            // Pieces of 3 cut through quoted text and breaks, and go with a threshold of 1 below;
            // a mebibyte takes in each of these texts at once.
            for (const std::size_t chunk : {std::size_t(3), std::size_t(1) << 20}) {
                LoadRequest request{path, QStringLiteral(","), 4};
                request.quoted = true;
                request.quoting = {quoting.isEmpty() ? '"' : quoting.at(0),
                                   quoting.size() > 1 ? quoting.at(1) : '\0'};
                request.fields = fields;
                // None of the texts holds a #, so the prefix changes the way the file is read and
                // not the records expected.
                request.commentPrefix = inMemory ? QStringLiteral("#") : QString();
                request.readChunk = request.readBlock = chunk;
                request.parallelThreshold = chunk < 64 ? 1 : request.parallelThreshold;
                const auto file = loadDataFile(request);
                QVERIFY(file);
                QStringList shown;
                for (std::size_t i = 0; i < file->lineCount(); ++i) {
                    QStringList cells = file->cells(i, 4);
                    // Four cells are asked for even where a record has two or three. Empty ones
                    // are dropped from the end only, so an empty cell between others still shows
                    // as ||.
                    while (cells.size() > 1 && cells.last().isEmpty())
                        cells.removeLast();
                    // A break inside a cell becomes an arrow, so that it cannot pass for the break
                    // between two records.
                    shown << cells.join(u'|').replace(u'\n', QChar(0x21B5));
                }
                QCOMPARE(shown.join(u'\n'), records);
                QCOMPARE(file->notes().ordinaryQuotes, std::size_t(ordinary));
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestQuotedScan)
#include "tst_quotedscan.moc"
