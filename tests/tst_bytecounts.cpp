#include "core/load/ByteCounts.h"
#include "core/split/LineBreaks.h"
#include "platform/CpuLevel.h"
#include "platform/TextCodec.h"
#include "RandomText.h"

#include <QRandomGenerator>
#include <QTest>

using namespace RandomText;

// The small byte helpers that have a plain and an SSE2 version (counts, line
// breaks, the UTF-8 check), at every instruction level, against plain loops.
class TestByteCounts : public QObject {
    Q_OBJECT
private slots:
    void countsAgreeAtEveryLevel_data() {
        QTest::addColumn<CpuLevel>("level");
        for (CpuLevel level : everyLevel())
            QTest::newRow(levelName(level)) << level;
    }
    void countsAgreeAtEveryLevel() {
        QFETCH(CpuLevel, level);
        const LevelLimit limit(level);
        QRandomGenerator random(7);
        QByteArray bytes(300, '\0');
        for (int round = 0; round < 2000; ++round) {
            // Mostly ASCII with quotes; now and then one high byte somewhere.
            for (char& c : bytes)
                c = "ab,\"\n \r"[random.bounded(7)];
            if (round % 3 == 0)
                bytes[random.bounded(bytes.size())] = char(0x80 + random.bounded(128));
            const int begin = random.bounded(70);
            const int n = random.bounded(bytes.size() - begin);
            const char* p = bytes.constData() + begin;
            std::size_t quotes = 0;
            bool high = false;
            for (int i = 0; i < n; ++i) {
                quotes += p[i] == '"';
                high = high || static_cast<unsigned char>(p[i]) >= 0x80;
            }
            QCOMPARE(countByte(p, std::size_t(n), '"'), quotes);
            QCOMPARE(hasNonAscii(p, std::size_t(n)), high);
            std::size_t br = 0;
            while (br < std::size_t(n) && p[br] != '\n' && p[br] != '\r')
                ++br;
            QCOMPARE(nextBreak(p, 0, std::size_t(n)), br);
            // Valid UTF-8 when no high byte was put in, or one that begins a
            // sequence left unfinished is not.
            QCOMPARE(isValidUtf8(p, std::size_t(n)), !high);
        }
    }

    void wholeUtf8_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("whole");
        QTest::newRow("ascii") << QByteArray("abc") << 3;
        QTest::newRow("empty") << QByteArray() << 0;
        QTest::newRow("two of two") << QByteArray("a\xC3\xA9") << 3;
        QTest::newRow("one of two") << QByteArray("a\xC3") << 1;
        QTest::newRow("two of three") << QByteArray("a\xE2\x82") << 1;
        QTest::newRow("three of three") << QByteArray("a\xE2\x82\xAC") << 4;
        QTest::newRow("three of four") << QByteArray("a\xF0\x9F\x98") << 1;
        QTest::newRow("four of four") << QByteArray("a\xF0\x9F\x98\x80") << 5;
        QTest::newRow("stray continuation") << QByteArray("a\x80") << 2;
    }
    void wholeUtf8() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, whole);
        QCOMPARE(::wholeUtf8(bytes.constData(), std::size_t(bytes.size())), std::size_t(whole));
    }
};

QTEST_GUILESS_MAIN(TestByteCounts)
#include "tst_bytecounts.moc"
