#include "core/DataFileLoader.h"
#include "core/FieldParser.h"
#include "platform/CpuLevel.h"
#include "platform/PlatformError.h"
#include "platform/TextCodec.h"
#include "platform/TextLines.h"
#include "ReferenceSplit.h"
#include "TestEnvironment.h"
#include <cstdio>
#include <fstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QRandomGenerator>
#include <QTest>

namespace {

// Random text made of fields, delimiters, blanks and breaks of every kind.
QByteArray generate(QRandomGenerator& random, const QByteArray& delimiter, const QString& flavour,
                    qsizetype targetSize) {
    const QList<QByteArray> pieces = [&]() -> QList<QByteArray> {
        QList<QByteArray> p{"a", "bc", "Z", "0", " ", "  ", "\t", "x y", ":", ";", ","};
        if (flavour == "utf8")
            p << "\xC3\xBC"
              << "\xE2\x82\xAC"
              << "\xF0\x9F\x98\x80"
              << "\xC2\xA7";
        if (flavour == "1252")
            p << "\xFC"
              << "\x80"
              << "\xA7"
              << "\xFF";
        return p;
    }();
    const QList<QByteArray> breaks{"\r\n", "\n", "\r", "\n\r", "\r\r\n"};
    QByteArray out;
    while (out.size() < targetSize) {
        const int fields = int(random.bounded(12));
        for (int f = 0; f < fields; ++f) {
            const int parts = int(random.bounded(4));
            for (int k = 0; k < parts; ++k)
                out += pieces[random.bounded(int(pieces.size()))];
            if (f + 1 < fields || random.bounded(4) == 0)
                out += delimiter;
        }
        if (random.bounded(50) == 0)
            out += QByteArray(int(random.bounded(300)), 'w'); // a long field
        if (random.bounded(50) == 0) // far more fields than any type has, over many blocks
            out += delimiter.repeated(int(random.bounded(300)));
        out += breaks[random.bounded(int(breaks.size()))];
    }
    if (random.bounded(2) == 0)
        out.chop(1); // sometimes no final break, or half of one
    return out;
}

// Random text with quoted fields: delimiters, breaks and doubled quotes inside
// quotes, stray quotes, comment lines and every kind of break.
QByteArray generateQuoted(QRandomGenerator& random, const QByteArray& delimiter,
                          const QString& flavour, qsizetype targetSize) {
    QList<QByteArray> pieces{"a",
                             "bc",
                             " ",
                             "x y",
                             "#",
                             "\"",
                             "\"\"",
                             "\"q,d\"",
                             "\"line\nbreak\"",
                             "\"cr\r\nlf\"",
                             "\"say \"\"hi\"\"\"",
                             "\"\"\"\"",
                             "\t",
                             ";"};
    pieces << "\"" + delimiter + "\"";
    if (flavour == "utf8")
        pieces << "\xC3\xBC"
               << "\"\xE2\x82\xAC\""
               << "\xF0\x9F\x98\x80";
    if (flavour == "1252")
        pieces << "\xFC"
               << "\"\x80\"";
    const QList<QByteArray> breaks{"\r\n", "\n", "\r", "\n\r"};
    QByteArray out;
    while (out.size() < targetSize) {
        if (random.bounded(20) == 0)
            out += "# a comment, with \"a quote";
        const int fields = int(random.bounded(9));
        for (int f = 0; f < fields; ++f) {
            const int parts = int(random.bounded(3));
            for (int k = 0; k < parts; ++k)
                out += pieces[random.bounded(int(pieces.size()))];
            if (f + 1 < fields || random.bounded(4) == 0)
                out += delimiter;
        }
        out += breaks[random.bounded(int(breaks.size()))];
    }
    if (random.bounded(2) == 0)
        out.chop(1);
    return out;
}

// The rows of a data table take the levels of the processor's instructions in
// turn (each limited to what this processor has), so that every way of scanning
// meets the reference.
CpuLevel levelOfRow(int row) {
    return CpuLevel(row % 4);
}

const char* levelName(CpuLevel level) {
    static const char* const names[] = {"baseline", "popcnt", "avx2", "avx512"};
    return names[int(level)];
}

// Limits the level while a test runs.
struct LevelLimit {
    explicit LevelLimit(CpuLevel level) { limitCpuLevel(level); }
    ~LevelLimit() { limitCpuLevel(CpuLevel::Avx512); }
};

} // namespace

class TestDataFile : public QObject {
    Q_OBJECT
private slots:
    void fastPathMatchesFieldExtraction_data() {
        QTest::addColumn<QByteArray>("delimiter");
        QTest::addColumn<QString>("flavour");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>(
            "chunk"); // 0: as the program reads; otherwise tiny pieces in two halves
        QTest::addColumn<CpuLevel>("level");
        const QList<QByteArray> delimiters{",", ";", "\t", "::", "|", ":,", ""};
        const QStringList flavours{"ascii", "utf8", "1252"};
        quint32 seed = 1;
        int row = 0;
        const auto add = [&](const char* name, const QByteArray& d, const QString& flavour,
                             int size, int columns, int chunk) {
            // Each kind of row meets every level as the delimiters and flavours go by.
            const CpuLevel level = levelOfRow(row + row / 4);
            ++row;
            QTest::addRow("'%s' %s %s, %s", d.constData(), qPrintable(flavour), name,
                          levelName(level))
                << d << flavour << size << columns << chunk << level;
        };
        for (const QByteArray& d : delimiters) {
            for (const QString& flavour : flavours) {
                const int columns = int(1 + seed * 7 % 30);
                add("small", d, flavour, 4000, columns, 0);
                add("small pieces", d, flavour, 4000, columns, int(1 + seed * 13 % 70));
                add("two ranges", d, flavour, 1'500'000, int(1 + seed * 11 % 28), 0);
                add("many pieces", d, flavour, 300'000, int(1 + seed * 5 % 28), 4093);
                ++seed;
            }
        }
        // A delimiter that is one byte in Windows-1252 but two in UTF-8.
        QTest::newRow("section sign utf8")
            << QByteArray("\xC2\xA7") << "utf8" << 4000 << 9 << 3 << CpuLevel::Avx512;
        QTest::newRow("section sign 1252")
            << QByteArray("\xA7") << "1252" << 4000 << 9 << 3 << CpuLevel::Avx512;
        QTest::newRow("tiny") << QByteArray(",") << "ascii" << 1 << 3 << 1 << CpuLevel::Avx512;
    }
    void fastPathMatchesFieldExtraction() {
        QFETCH(QByteArray, delimiter);
        QFETCH(QString, flavour);
        QFETCH(int, size);
        QFETCH(int, columns);
        QFETCH(int, chunk);
        QFETCH(CpuLevel, level);
        const LevelLimit limit(level);
        TestEnvironment env;
        QRandomGenerator random(quint32(qHash(QTest::currentDataTag())));
        const QByteArray bytes = generate(random, delimiter, flavour, size);
        const QString path = env.writeFile("data.txt", bytes);
        const TextEncoding encoding = detectEncoding(textBeforeNul(bytes));
        const QString delimiterText = decodeText(delimiter, encoding);

        LoadRequest request{path, delimiterText, columns};
        if (chunk > 0) {
            request.readChunk = std::size_t(chunk);
            request.parallelThreshold = 1;
        }
        const auto file = loadDataFile(request);
        QVERIFY(file);
        const QStringList lines = decodeLines(bytes);
        QCOMPARE(file->lineCount(), std::size_t(lines.size()));
        QCOMPARE(file->encoding(), encoding);
        const int filled = std::min(columns, kSlotCount);
        RecordSlots record;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            QCOMPARE(file->lineText(std::size_t(i)), lines[i]);
            splitRecordInto(lines[i], filled, delimiterText, record);
            QStringList expected;
            for (int c = 0; c < filled; ++c)
                expected << trimmed(record[std::size_t(c)]);
            if (file->cells(std::size_t(i), filled) != expected)
                QCOMPARE(file->cells(std::size_t(i), filled), expected);
            record.fill(QString());
        }
        QCOMPARE(int(file->widestFields().size()), columns);
        for (int n = 1; n <= columns; ++n)
            QCOMPARE(file->widestFields()[std::size_t(n - 1)],
                     widestFieldLengthOf(lines, n, delimiterText, 0));
    }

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
        int seed = 0;
        for (const QByteArray& d : {QByteArray(","), QByteArray("\t"), QByteArray("::")}) {
            for (const char* flavour : {"ascii", "utf8", "1252"}) {
                for (const bool quoted : {true, false}) {
                    for (const QString& comment : {QString(), QString("#")}) {
                        ++seed;
                        const bool header = seed % 2 == 0;
                        const bool bom = QString(flavour) == "utf8" && seed % 3 == 0;
                        const CpuLevel small = levelOfRow(seed / 2);
                        const CpuLevel large = levelOfRow(seed / 2 + 2);
                        QTest::addRow("'%s' %s%s%s%s small, %s", d.constData(), flavour,
                                      quoted ? " quoted" : "", comment.isEmpty() ? "" : " comments",
                                      header ? " header" : "", levelName(small))
                            << d << QString(flavour) << quoted << comment << header << bom << 3000
                            << 1 + seed % 61 << small;
                        QTest::addRow("'%s' %s%s%s%s large, %s", d.constData(), flavour,
                                      quoted ? " quoted" : "", comment.isEmpty() ? "" : " comments",
                                      header ? " header" : "", levelName(large))
                            << d << QString(flavour) << quoted << comment << header << !bom
                            << 1'200'000 << 0 << large;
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
        const LevelLimit limit(level);
        TestEnvironment env;
        QRandomGenerator random(quint32(qHash(QTest::currentDataTag())));
        const QByteArray body = generateQuoted(random, delimiter, flavour, size);
        const QString path =
            env.writeFile("data.txt", (bom ? QByteArray("\xEF\xBB\xBF") : "") + body);
        const TextEncoding encoding = detectEncoding(body);
        const QString text = decodeText(body, encoding);
        const ReferenceSplit::Options options{decodeText(delimiter, encoding), quoted, comment,
                                              header};
        qsizetype literal = -1;
        QList<ReferenceSplit::Record> records = ReferenceSplit::read(text, options, &literal);

        const int columns = int(1 + random.bounded(12));
        LoadRequest request{path, options.delimiter, columns};
        request.quoted = quoted;
        request.commentPrefix = comment;
        request.headerLine = header;
        if (chunk > 0) {
            request.readChunk = std::size_t(chunk);
            request.readBlock = std::size_t(chunk);
            request.parallelThreshold = 1;
        }
        const auto file = loadDataFile(request);
        QVERIFY(file);
        const auto cellsOf = [&](const ReferenceSplit::Record& r) {
            return ReferenceSplit::cellsOf(r, columns, quoted, literal);
        };
        QCOMPARE(file->hasHeader(), header && !records.isEmpty());
        if (file->hasHeader())
            QCOMPARE(file->headerCells(columns), cellsOf(records.takeFirst()));
        QCOMPARE(file->lineCount(), std::size_t(records.size()));
        std::size_t wider = 0, delimited = 0;
        for (qsizetype i = 0; i < records.size(); ++i) {
            const ReferenceSplit::Record& r = records[i];
            if (file->cells(std::size_t(i), columns) != cellsOf(r))
                QCOMPARE(file->cells(std::size_t(i), columns), cellsOf(r));
            wider += r.raw.size() > columns;
            delimited += !r.raw.isEmpty();
        }
        QCOMPARE(file->widestFields(), ReferenceSplit::widestOf(records, columns, quoted, literal));
        // Read in blocks, as find and sort read them, the cells are the same.
        std::size_t next = 0;
        file->scan(
            0, file->lineCount(),
            [&](const RowBlock& block) {
                for (std::size_t k = 0; k < block.size(); ++k, ++next) {
                    if (block.first + k != next ||
                        block.cells(k, columns) != cellsOf(records[qsizetype(next)]))
                        return false;
                }
                return true;
            },
            std::size_t(std::max(chunk, 1) * 40));
        QCOMPARE(next, file->lineCount());
        QCOMPARE(file->notes().widerRecords, wider);
        QCOMPARE(file->notes().delimitedRecords, delimited);
    }

    void lineStartsKeepEveryOffset_data() {
        QTest::addColumn<int>("longest"); // the longest line but the jump
        QTest::addColumn<std::size_t>("jumpAt");
        QTest::addColumn<quint64>("jump");
        // More than two chunks; a jump that an 8-bit length cannot hold, or a
        // 16-bit distance within a group, or a 32-bit one within a chunk, in the
        // first chunk while it is still small, at the first line of a run or a
        // group and in the middle of one.
        QTest::newRow("short lines only") << 251 << std::size_t(0) << quint64(0);
        QTest::newRow("short lines, 256 bytes, small first chunk")
            << 251 << std::size_t(1500) << quint64(256);
        QTest::newRow("short lines, 256 bytes mid run")
            << 251 << std::size_t(2'100'003) << quint64(256);
        QTest::newRow("short lines, long line at a run start")
            << 251 << std::size_t(2'200'000) << quint64(70'000);
        QTest::newRow("short lines, past 4 GiB at a run start")
            << 251 << std::size_t(700'000) << (quint64(5) << 30);
        QTest::newRow("lines to 997 bytes") << 997 << std::size_t(0) << quint64(0);
        QTest::newRow("long line, small first chunk")
            << 997 << std::size_t(1500) << quint64(70'000);
        QTest::newRow("long line, group start") << 997 << std::size_t(2'200'064) << quint64(65'536);
        QTest::newRow("long line, mid group")
            << 997 << std::size_t(4'000'033) << (quint64(1) << 20);
        QTest::newRow("past 4 GiB, small first chunk")
            << 997 << std::size_t(900) << (quint64(5) << 30);
        QTest::newRow("past 4 GiB, mid group") << 997 << std::size_t(700'001) << (quint64(5) << 30);
    }
    void lineStartsKeepEveryOffset() {
        QFETCH(int, longest);
        QFETCH(std::size_t, jumpAt);
        QFETCH(quint64, jump);
        LineStarts starts;
        std::vector<std::uint64_t> expected;
        std::uint64_t at = 7;
        for (std::size_t i = 0; i < 4'500'000; ++i) {
            at += i == jumpAt && i > 0 ? jump : 1 + i % std::size_t(longest);
            expected.push_back(at);
            starts.push(at);
        }
        QCOMPARE(starts.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            if (starts[i] != expected[i])
                QFAIL(qPrintable(
                    QStringLiteral("start %1: %2, not %3").arg(i).arg(starts[i]).arg(expected[i])));
        }
        // Copied out in a row, across runs, groups and chunks.
        for (const auto& [first, count] : {std::pair<std::size_t, std::size_t>{0, 1},
                                           {5, 100},
                                           {jumpAt > 40 ? jumpAt - 40 : 0, 80},
                                           {2'097'100, 200'000},
                                           {0, 4'500'000}}) {
            std::vector<std::uint64_t> copied(count);
            starts.copy(first, count, copied.data());
            QVERIFY2(
                std::equal(copied.begin(), copied.end(), expected.begin() + std::ptrdiff_t(first)),
                qPrintable(QStringLiteral("starts %1 to %2").arg(first).arg(first + count)));
        }
        const LineStarts moved(std::move(starts));
        QCOMPARE(moved[2'000'000], expected[2'000'000]);
    }

    void aQuotedHeaderPastTheMiddleIsOneRecord() {
        // The file is read in two halves; the second begins inside the header's
        // quotes, after a line break that belongs to the header.
        TestEnvironment env;
        LoadRequest request(env.writeFile("h.csv", "Name,\"a\nb\nc\nd\ne\"\nr1,1\n"),
                            QStringLiteral(","), 2);
        request.quoted = true;
        request.headerLine = true;
        request.parallelThreshold = 1;
        request.readChunk = 4;
        const auto file = loadDataFile(request);
        QVERIFY(file);
        QCOMPARE(file->headerCells(2), QStringList({"Name", "a\nb\nc\nd\ne"}));
        QCOMPARE(file->lineCount(), std::size_t(1));
        QCOMPARE(file->cells(0, 2), QStringList({"r1", "1"}));
    }

    void binaryInputGivesAResult() {
        TestEnvironment env;
        QByteArray bytes(3'000'000, 'x');
        bytes[10] = ',';
        bytes[2'000'000] = '\0';
        bytes[2'000'001] = '\xFF';
        auto file = loadDataFile({env.writeFile("bin", bytes), ",", 2});
        QCOMPARE(file->lineCount(), std::size_t(1));
        QCOMPARE(file->textSize(), std::size_t(2'000'000));
        QCOMPARE(file->widestFields(), std::vector<int>({10, 2'000'000 - 11}));
        QCOMPARE(file->cells(0, 1), QStringList({QString(10, 'x')}));

        file = loadDataFile({env.writeFile("nul", QByteArray("\0a,b\n", 5)), ",", 2});
        QCOMPARE(file->lineCount(), std::size_t(0));
    }

    // Byte-order marks inside the text are characters like any other, each one kept.
    void byteOrderMarksInAFieldAreKept() {
        TestEnvironment env;
        const QString bom(QChar(0xFEFF));
        const auto file = loadDataFile({env.writeFile("boms.csv", "x,\xEF\xBB\xBF\xEF\xBB\xBF"
                                                                  "b\r\n"),
                                        ",", 2});
        QCOMPARE(file->cells(0, 2), QStringList({"x", bom + bom + "b"}));
        QCOMPARE(file->lineText(0), "x," + bom + bom + "b");
        QCOMPARE(file->widestFields(), std::vector<int>({1, 3}));
    }

    // The header line's bytes count in telling the encoding as much as the
    // records' do, and it ends at a NUL as the text does.
    void theHeaderLineCountsForTheEncoding_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("header");
        QTest::addColumn<int>("records");
        QTest::newRow("Windows-1252 header")
            << QByteArray("h\xfc,x\na,b\n") << QStringList({"h\u00fc", "x"}) << 1;
        QTest::newRow("ends at a NUL")
            << QByteArray("J\x82me,\0\xf5\xde") << QStringList({"J\u201ame", ""}) << 0;
        QTest::newRow("UTF-8 header")
            << QByteArray("h\xc3\xbc,x\na,b\n") << QStringList({"h\u00fc", "x"}) << 1;
    }
    void theHeaderLineCountsForTheEncoding() {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, header);
        QFETCH(int, records);
        TestEnvironment env;
        LoadRequest request{env.writeFile("data.csv", bytes), ",", 2};
        request.headerLine = true;
        const auto file = loadDataFile(request);
        QVERIFY(file);
        QCOMPARE(file->headerCells(2), header);
        QCOMPARE(file->lineCount(), std::size_t(records));
    }

    void failuresAreReported() {
        TestEnvironment env;
        QDir().mkdir("adir");
        QVERIFY_THROWS_EXCEPTION(PlatformError, loadDataFile({"missing.csv", ",", 1}));
        QVERIFY_THROWS_EXCEPTION(PlatformError, loadDataFile({"adir", ",", 1}));
        // A file far larger than any memory opens: only its index is held.
        QVERIFY(env.writeSparseFile("huge.csv", qint64(1) << 40));
        const auto huge = loadDataFile({"huge.csv", ",", 1});
        QVERIFY(huge && huge->notes().cutAtNul); // its text ends at its first byte, a NUL
    }

    // An index that does not fit below the process's address-space limit is
    // refused with the sizes, not left to fail on the way.
    void anIndexBeyondTheMemoryLimitIsRefused() {
#ifdef __SANITIZE_ADDRESS__
        QSKIP("The address sanitizer's shadow memory takes more address space than any limit "
              "this test could set");
#endif
        TestEnvironment env;
        const QString path = env.writeFile("lines.csv", QByteArray("a\n").repeated(20'000'000));
        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            std::ifstream statm("/proc/self/statm");
            std::uint64_t pages = 0;
            statm >> pages;
            const rlim_t most =
                pages * std::uint64_t(sysconf(_SC_PAGESIZE)) + (std::uint64_t(96) << 20);
            const struct rlimit limit { most, most };
            setrlimit(RLIMIT_AS, &limit);
            try {
                loadDataFile({path, ",", 1});
            } catch (const PlatformError& e) {
                _exit(e.message().contains("too large for the memory available") ? 0 : 3);
            } catch (...) {
                _exit(4);
            }
            _exit(2);
        }
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
    }

    void aFileThatShrinksWhileReadIsNoted_data() {
        QTest::addColumn<int>("keep");
        QTest::addColumn<bool>("parallel");
        QTest::newRow("one range") << 5 << false;
        QTest::newRow("two ranges") << 5 << true;
        QTest::newRow("emptied") << 0 << true;
    }
    void aFileThatShrinksWhileReadIsNoted() {
        QFETCH(int, keep);
        QFETCH(bool, parallel);
        TestEnvironment env;
        const QString path = env.writeFile("log.csv", QByteArray("a,b\nc,d\n").repeated(1000));
        LoadRequest request{path, ",", 2};
        if (parallel)
            request.parallelThreshold = 1;
        request.sizeTaken = [&] { QVERIFY(QFile::resize(path, keep)); };
        const auto file = loadDataFile(request);
        QVERIFY(file->notes().shrank);
        QCOMPARE(file->textSize(), std::size_t(keep));
        QCOMPARE(file->lineCount(), std::size_t(keep > 0 ? 2 : 0));

        request.sizeTaken = nullptr;
        QVERIFY(!loadDataFile(request)->notes().shrank);
    }

    void aCancelledLoadGivesNothing() {
        TestEnvironment env;
        const QString path = env.writeFile("big.csv", QByteArray(4'000'000, 'a'));
        LoadProgress progress;
        progress.cancel();
        QVERIFY(!loadDataFile({path, ",", 1}, &progress));
    }

    // A file written on at its end is indexed on from its last record; the
    // result is what a load of the whole file gives.
    void growthIsIndexedOnItsOwn_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("added");
        QTest::addColumn<bool>("quoted");
        QTest::newRow("whole lines")
            << QByteArray("a,b\nc,d\n") << QByteArray("e,f,g\nh\n") << false;
        QTest::newRow("a line finished")
            << QByteArray("a,b\nc,d") << QByteArray("dd,x\ny,z\n") << false;
        QTest::newRow("CR then LF") << QByteArray("a,b\r") << QByteArray("\nc,d\r\n") << false;
        QTest::newRow("quoted, a record finished")
            << QByteArray("\"a,1\",b\nc,\"d\ne\"") << QByteArray("f,g\nh,\"i\"\"j\"\n") << true;
        QTest::newRow("UTF-8") << QByteArray("\xC3\xBC,b\n")
                               << QByteArray("\xE2\x82\xAC\xE2\x82\xAC,d\n") << false;
        QTest::newRow("no longer UTF-8")
            << QByteArray("\xC3\xBC,b\n") << QByteArray("\xFC,d\n") << false;
    }
    void growthIsIndexedOnItsOwn() {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, added);
        QFETCH(bool, quoted);
        TestEnvironment env;
        const QString path = env.writeFile("log.csv", before);
        LoadRequest request{path, ",", 3};
        request.quoted = quoted;
        const auto old = loadDataFile(request);
        QVERIFY(old);
        QFile disk(path);
        QVERIFY(disk.open(QIODevice::Append));
        disk.write(added);
        disk.close();
        QCOMPARE(old->change(), FileChange::Grew);
        const auto grown = loadGrowth(*old);
        const auto whole = loadDataFile(request);
        if (whole->encoding() != old->encoding()) {
            QVERIFY(!grown); // loaded afresh instead
            return;
        }
        QVERIFY(grown);
        QCOMPARE(grown->lineCount(), whole->lineCount());
        for (std::size_t i = 0; i < whole->lineCount(); ++i)
            QCOMPARE(grown->cells(i, 3), whole->cells(i, 3));
        QCOMPARE(grown->widestFields(), whole->widestFields());
        QCOMPARE(grown->notes().delimitedRecords, whole->notes().delimitedRecords);
        QCOMPARE(grown->notes().widerRecords, whole->notes().widerRecords);
        QCOMPARE(grown->change(), FileChange::None);
        QCOMPARE(old->cells(0, 3), whole->cells(0, 3)); // the old records still read
    }

    // Rows are read after the load: a file changed in between never passes off
    // other bytes as its rows, and a short read never fails.
    void fileChangedBetweenReads_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("change"); // FileChange
        QTest::addColumn<bool>("rowsKept");
        QTest::newRow("untouched") << "none" << int(FileChange::None) << true;
        QTest::newRow("appended to") << "append" << int(FileChange::Grew) << true;
        QTest::newRow("truncated") << "truncate" << int(FileChange::Changed) << false;
        QTest::newRow("written over") << "overwrite" << int(FileChange::Changed) << false;
        QTest::newRow("replaced") << "replace" << int(FileChange::Replaced) << true;
        QTest::newRow("deleted") << "delete" << int(FileChange::Replaced) << true;
    }
    void fileChangedBetweenReads() {
        QFETCH(QString, how);
        QFETCH(int, change);
        QFETCH(bool, rowsKept);
        TestEnvironment env;
        QByteArray bytes, other;
        for (int i = 0; i < 2000; ++i) {
            bytes += QByteArray::number(i) + ",row " + QByteArray::number(i) + "\n";
            other += QByteArray::number(i + 5000) + ",new " + QByteArray::number(i) + "\n";
        }
        other.truncate(bytes.size());
        const QString path = env.writeFile("data.csv", bytes);
        LoadRequest request{path, ",", 2};
        request.readBlock = 100;
        const auto file = loadDataFile(request);
        QVERIFY(file);
        QCOMPARE(file->cells(5, 2), QStringList({"5", "row 5"}));
        QTest::qWait(20); // a later modification time
        QFile disk(path);
        if (how == "append") {
            QVERIFY(disk.open(QIODevice::Append));
            disk.write("9999,more\n");
        } else if (how == "truncate") {
            QVERIFY(disk.resize(bytes.size() / 2));
        } else if (how == "overwrite") {
            QVERIFY(disk.open(QIODevice::ReadWrite));
            disk.write(other);
        } else if (how == "replace") {
            const QString fresh = env.writeFile("fresh.csv", other);
            QVERIFY(std::rename(QFile::encodeName(fresh), QFile::encodeName(path)) == 0);
        } else if (how == "delete") {
            QVERIFY(QFile::remove(path));
        }
        disk.close();
        QCOMPARE(int(file->change()), change);
        for (const std::size_t row : {std::size_t(1999), std::size_t(1000), std::size_t(5)}) {
            const QStringList cells = file->cells(row, 2);
            const QString number = QString::number(row);
            if (rowsKept)
                QCOMPARE(cells, QStringList({number, "row " + number}));
            else // not the bytes now at the old offsets
                QVERIFY2(cells == QStringList({"", ""}) ||
                             cells == QStringList({number, "row " + number}),
                         qPrintable(cells.join('|')));
        }
        QCOMPARE(file->lineCount(), std::size_t(2000));
    }
};

QTEST_GUILESS_MAIN(TestDataFile)
#include "tst_datafile.moc"
