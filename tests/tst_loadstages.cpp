// The first stage of a load on its own: a range of a file read in pieces, with
// the bytes kept in front of each piece, and what two ranges' reading says of
// the text.

#include "core/load/RangeReader.h"
#include "platform/FileReader.h"
#include "TestEnvironment.h"

#include <QTest>

namespace {

struct Piece {
    std::size_t from, to;
};

// Reads [begin, end) of file in pieces of chunk bytes; checks on the way that
// every piece and the bytes kept before it are the file's.
QList<Piece> readPieces(RangeReader& reader, const QByteArray& bytes, std::size_t begin) {
    QList<Piece> pieces;
    std::size_t from = 0, to = 0;
    while (reader.next(&from, &to)) {
        const std::size_t kept = std::max(begin, from - std::min(from, RangeReader::kKeep));
        for (std::size_t x = kept; x < to; ++x) {
            if (reader.data()[x - reader.base()] != bytes[qsizetype(x)])
                return {};
        }
        pieces.append({from, to});
    }
    return pieces;
}

} // namespace

class TestLoadStages : public QObject {
    Q_OBJECT
private slots:
    void rangeReaderReadsInPieces_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("begin");
        QTest::addColumn<int>("end"); // may lie past the file's end
        QTest::addColumn<int>("chunk");
        QTest::addColumn<int>("readEnd");
        QTest::addColumn<int>("firstNonAscii"); // -1: none
        QTest::addColumn<bool>("cutAtNul");
        QTest::addColumn<bool>("shrank");
        const QByteArray text("a,b\r\nccc,dd\neeeeeeeeeeeee\n");
        QTest::newRow("whole, tiny pieces") << text << 0 << 26 << 3 << 26 << -1 << false << false;
        QTest::newRow("middle range") << text << 4 << 17 << 5 << 17 << -1 << false << false;
        QTest::newRow("one piece") << text << 0 << 26 << 100 << 26 << -1 << false << false;
        QTest::newRow("NUL ends the text")
            << QByteArray("abc,def\0ghi\n", 12) << 0 << 12 << 3 << 7 << -1 << true << false;
        QTest::newRow("byte beyond ASCII: its piece's start")
            << QByteArray("abcdefg\xC3\xA9hij\n") << 0 << 13 << 3 << 13 << 6 << false << false;
        QTest::newRow("file shorter than the range")
            << text << 10 << 40 << 4 << 26 << -1 << false << true;
    }
    void rangeReaderReadsInPieces() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, begin);
        QFETCH(int, end);
        QFETCH(int, chunk);
        QFETCH(int, readEnd);
        QFETCH(int, firstNonAscii);
        QFETCH(bool, cutAtNul);
        QFETCH(bool, shrank);
        TestEnvironment env;
        const FileReader file(env.writeFile("data.txt", bytes));
        const std::atomic<bool> go{false};
        LoadProgress progress;
        progress.begin(std::uint64_t(end - begin));
        RangeReader reader(file, nullptr, std::size_t(begin), std::size_t(end), std::size_t(chunk),
                           &progress, go);
        const QList<Piece> pieces = readPieces(reader, bytes, std::size_t(begin));
        QVERIFY(!pieces.isEmpty());
        // The pieces follow one another from begin, none larger than chunk.
        std::size_t at = std::size_t(begin);
        for (const Piece& piece : pieces) {
            QCOMPARE(piece.from, at);
            QVERIFY(piece.to > piece.from && piece.to - piece.from <= std::size_t(chunk));
            at = piece.to;
        }
        QCOMPARE(reader.readEnd(), std::size_t(readEnd));
        QCOMPARE(at, std::size_t(readEnd));
        QVERIFY(reader.done());
        QCOMPARE(reader.firstNonAscii(), firstNonAscii < 0 ? kNone : std::size_t(firstNonAscii));
        QCOMPARE(reader.cutAtNul(), cutAtNul);
        QCOMPARE(reader.shrank(), shrank);
        QCOMPARE(reader.textEnds(), cutAtNul || shrank);
        QCOMPARE(reader.error(), 0);
        QVERIFY(progress.permille() > 0);
    }

    // Reading stops before the first piece once told to, or once cancelled.
    void rangeReaderStops() {
        TestEnvironment env;
        const FileReader file(env.writeFile("data.txt", "abc\ndef\n"));
        std::atomic<bool> stop{true};
        RangeReader stopped(file, nullptr, 0, 8, 2, nullptr, stop);
        std::size_t from = 0, to = 0;
        QVERIFY(!stopped.next(&from, &to));
        stop = false;
        LoadProgress progress;
        progress.cancel();
        RangeReader cancelled(file, nullptr, 0, 8, 2, &progress, stop);
        QVERIFY(!cancelled.next(&from, &to));
        QCOMPARE(cancelled.readEnd(), std::size_t(0));
    }

    // Two ranges read at once: the second counts only when the first did not end
    // the text.
    void twoRangesMakeOneText() {
        TestEnvironment env;
        for (const bool nulInFirst : {false, true}) {
            const QByteArray bytes = nulInFirst ? QByteArray("ab\0d\nefg\xC3\xA9\n", 11)
                                                : QByteArray("abcd\nefg\xC3\xA9\n");
            const FileReader file(env.writeFile("data.txt", bytes));
            const std::atomic<bool> go{false};
            RangeReader first(file, nullptr, 0, 5, 2, nullptr, go);
            RangeReader second(file, nullptr, 5, std::size_t(bytes.size()), 2, nullptr, go);
            first.readAll();
            second.readAll();
            const TextRead read = whatWasRead(file.path(), first, second, true);
            QCOMPARE(read.textEnd, nulInFirst ? std::size_t(2) : std::size_t(bytes.size()));
            QCOMPARE(read.cutAtNul, nulInFirst);
            QCOMPARE(read.firstNonAscii, nulInFirst ? kNone : std::size_t(7));
        }
    }
};

QTEST_GUILESS_MAIN(TestLoadStages)
#include "tst_loadstages.moc"
