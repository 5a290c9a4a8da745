// The line index: every record's start kept and read back, one at a time and
// in runs, whatever the lengths of the lines between them.

#include "core/file/LineStarts.h"
#include "RandomText.h"

#include <QTest>
#include <vector>

class TestLineStarts : public QObject {
    Q_OBJECT
private slots:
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
        {
            // The plain sum of a run's lengths agrees (every third start: every
            // place in a run in turn).
            const RandomText::LevelLimit plain(CpuLevel::Portable);
            for (std::size_t i = 0; i < expected.size(); i += 3) {
                if (starts[i] != expected[i])
                    QFAIL(qPrintable(QStringLiteral("plain start %1: %2, not %3")
                                         .arg(i)
                                         .arg(starts[i])
                                         .arg(expected[i])));
            }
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
};

QTEST_GUILESS_MAIN(TestLineStarts)
#include "tst_linestarts.moc"
