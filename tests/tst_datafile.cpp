// The loader's behaviour at the edges: headers, encodings, failures, files that
// change while or after they are read, growth. Its scans are compared with plain
// readings in tst_plainscan and tst_quotedscan.

#include "core/file/RecordCells.h"
#include "core/load/DataFileLoader.h"
#include "platform/PlatformError.h"
#include "TestEnvironment.h"
#include "ui/GridModel.h"
#include <cstdio>
#include <fstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QTest>

class TestDataFile : public QObject {
    Q_OBJECT
private slots:
    // Records copied out in any order and any spread (runs close together that
    // are read in one go, lone ones far apart, one long record) are the file's
    // bytes, in the order asked.
    void copiedRowsAreTheRecords() {
        TestEnvironment env;
        QByteArray text;
        for (int i = 0; i < 60'000; ++i)
            text += "r" + QByteArray::number(i) + ",\"q\"\"" + QByteArray(i % 37, 'x') + "\"\r\n";
        text += "long," + QByteArray(3 << 20, 'y') + "\n";
        LoadRequest request(env.writeFile("c.csv", text), QStringLiteral(","), 2);
        request.quoted = true;
        const auto file = loadDataFile(request);
        QVERIFY(file && file->lineCount() == 60'001);
        std::vector<std::size_t> records;
        for (std::size_t r = 1000; r < 9000; r += 3) // close together, read as spans
            records.push_back(r);
        for (std::size_t r = 9000; r < 60'000; r += 997) // far apart, one by one
            records.push_back(r);
        records.push_back(60'000);
        records.push_back(5);
        std::reverse(records.begin() + 100, records.begin() + 200); // out of order too
        const auto copier = file->text().rangeCopier();
        std::vector<char> buffer;
        const std::optional<RowBlock> block =
            file->copiedRows(*copier, records.data(), records.size(), buffer);
        QVERIFY(block);
        QCOMPARE(block->size(), records.size());
        for (std::size_t k = 0; k < records.size(); ++k) {
            const ByteSpan r = block->records[k];
            const QString copied =
                QString::fromUtf8(block->text + r.begin, qsizetype(r.end - r.begin));
            if (copied != file->lineText(records[k]))
                QCOMPARE(copied, file->lineText(records[k]));
            QCOMPARE(block->cells(k, 2), file->cells(records[k], 2));
        }
    }

    // A cell costs no more than it can show: a long field shows its start and
    // the mark that it is cut, its tooltip says so, and the fields the record's
    // read part holds are right; those past it are empty. The oracle is the
    // record cut whole.
    void longRecordsShowTheirStartCut_data() {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("cellBytes"); // 0: as the grid reads
        QTest::addColumn<QList<int>>("cut");
        QTest::addColumn<int>("readFields"); // the fields the read part holds
        QTest::newRow("a long field between short ones")
            << "a," + QByteArray(40, 'x') + ",c" << 3 << 16 << QList<int>{1} << 3;
        QTest::newRow("a record past what is read")
            << "a,b," + QByteArray(200, 'y') + ",d" << 4 << 16 << QList<int>{2} << 3;
        QTest::newRow("the columns' fields before the cut")
            << "a,b," + QByteArray(200, 'y') << 2 << 16 << QList<int>{} << 2;
        QTest::newRow("characters of two bytes at the cut")
            << "a," + QString(30, QChar(0xE9)).toUtf8() + ",c" << 3 << 15 << QList<int>{1} << 2;
        QTest::newRow("a field of a megabyte")
            << "a," + QByteArray(1 << 20, 'z') + ",c" << 3 << 0 << QList<int>{1} << 2;
    }
    void longRecordsShowTheirStartCut() {
        QFETCH(QByteArray, record);
        QFETCH(int, columns);
        QFETCH(int, cellBytes);
        QFETCH(QList<int>, cut);
        QFETCH(int, readFields);
        TestEnvironment env;
        const QByteArray text = "first,1,2,3\n" + record + "\nlast,4,5,6\n";
        const auto file =
            loadDataFile(LoadRequest(env.writeFile("long.csv", text), QStringLiteral(","), 4));
        QVERIFY(file && file->lineCount() == 3);
        const QStringList whole = file->cells(1, columns);
        const std::size_t bound = cellBytes ? std::size_t(cellBytes) : RecordCells::kCellBytes;
        const RecordCells cells(*file, 1, columns, bound);
        GridModel model(columns, 0);
        model.showFile(file, columns);
        for (int c = 0; c < columns; ++c) {
            const QString shown = cells.cell(c);
            QCOMPARE(cells.cut(c), cut.contains(c));
            if (cut.contains(c)) {
                QVERIFY(shown.endsWith(QChar(RecordCells::kCutMark)));
                QVERIFY(whole[c].startsWith(shown.chopped(1)));
                QVERIFY(shown.size() > 1 &&
                        qsizetype(shown.toUtf8().size()) <= qsizetype(bound) + 3);
                QVERIFY(!shown.contains(QChar(QChar::ReplacementCharacter)));
            } else {
                QCOMPARE(shown, c < readFields ? whole[c] : QString());
            }
            QCOMPARE(RecordCells(*file, 0, columns, bound).cell(c), file->cells(0, columns)[c]);
        }
        if (cellBytes == 0) { // the grid shows the cells so, the cut one's tooltip says it
            QCOMPARE(model.cell(1, 1), cells.cell(1));
            QVERIFY(!model.data(model.index(1, 1), Qt::ToolTipRole).toString().isEmpty());
            QVERIFY(model.data(model.index(1, 0), Qt::ToolTipRole).isNull());
        }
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
        QTest::newRow("UTF-8 header, its last character cut short")
            << QByteArray("h\xc3\xbc,x\xe2\x82") << QStringList({"h\u00fc", "x\ufffd"}) << 0;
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

    // The file written over between taking its size and reading it, the same
    // size (a download starting again): the rows are never cut from the new
    // bytes at the old offsets without a word. Written on at its end instead,
    // it is only grown.
    void aFileWrittenOverWhileReadIsNotTrusted_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("comments"); // a comment prefix reads it into memory
        QTest::addColumn<bool>("parallel");
        QTest::newRow("written over, read in pieces") << "overwrite"
                                                      << "" << false;
        QTest::newRow("written over, two ranges") << "overwrite"
                                                  << "" << true;
        QTest::newRow("written over, read into memory") << "overwrite"
                                                        << "#" << false;
        QTest::newRow("written on, read in pieces") << "append"
                                                    << "" << true;
        QTest::newRow("written on, read into memory") << "append"
                                                      << "#" << false;
    }
    void aFileWrittenOverWhileReadIsNotTrusted() {
        QFETCH(QString, how);
        QFETCH(QString, comments);
        QFETCH(bool, parallel);
        TestEnvironment env;
        QByteArray bytes, other;
        for (int i = 0; i < 3000; ++i) {
            bytes += QByteArray::number(i) + ",row " + QByteArray::number(i) + "\n";
            other += "x" + QByteArray::number(i * 7) + ",new record, longer\n";
        }
        other = other.left(bytes.size());
        const QString path = env.writeFile("download.csv", bytes);
        LoadRequest request{path, ",", 2};
        request.commentPrefix = comments;
        request.readBlock = 100;
        if (parallel)
            request.parallelThreshold = 1;
        request.sizeTaken = [&] {
            QTest::qSleep(20); // a later modification time
            QFile disk(path);
            QVERIFY(disk.open(how == "append" ? QIODevice::Append : QIODevice::ReadWrite));
            disk.write(how == "append" ? QByteArray("3000,more\n") : other);
        };
        const auto file = loadDataFile(request);
        QVERIFY(file);
        if (how == "append") {
            QVERIFY(!file->notes().writtenOver);
            QCOMPARE(file->cells(2999, 2), QStringList({"2999", "row 2999"}));
            if (comments.isEmpty())
                QCOMPARE(int(file->change()), int(FileChange::Grew));
            return;
        }
        QVERIFY(file->notes().writtenOver);
        if (!comments.isEmpty())
            return; // the rows are those of the bytes read, whichever they were
        QCOMPARE(int(file->change()), int(FileChange::Changed));
        for (const std::size_t row : {std::size_t(0), std::size_t(1500), std::size_t(2999)})
            QCOMPARE(file->cells(row, 2), QStringList({"", ""}));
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
            << QByteArray("\"a,1\",b\nc,\"d\ne\"") << QByteArray("\nf,g\nh,\"i\"\"j\"\n") << true;
        // A quote that never closes is an ordinary character; the lines after
        // it are records of their own, as when the file is read at once.
        QTest::newRow("quoted, a stray quote in the new lines")
            << QByteArray("a,b\n") << QByteArray("c,\"d\ne,f\ng,\"h\"\"\n") << true;
        QTest::newRow("UTF-8") << QByteArray("\xC3\xBC,b\n")
                               << QByteArray("\xE2\x82\xAC\xE2\x82\xAC,d\n") << false;
        QTest::newRow("no longer UTF-8")
            << QByteArray("\xC3\xBC,b\n") << QByteArray("\xFC,d\n") << false;
        // A character cut short at the end is one not yet written, no sign of
        // another encoding; the growth finishes it.
        QTest::newRow("a character finished") << QByteArray("\xC3\xBC,b\nc,caf\xC3")
                                              << QByteArray("\xA9\n\xF0\x9F\x98\x80,d\n") << false;
        QTest::newRow("cut short again")
            << QByteArray("a,b\nx,\xF0\x9F") << QByteArray("\x98\x80\ny,\xE2\x82") << false;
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
        QCOMPARE(old->encoding(), TextEncoding::Utf8);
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
        QCOMPARE(grown->notes().ordinaryQuotes, whole->notes().ordinaryQuotes);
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
        QTest::newRow("deleted") << "delete" << int(FileChange::Gone) << true;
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
