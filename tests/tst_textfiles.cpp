#include "platform/PlatformError.h"
#include "platform/TextCodec.h"
#include "platform/TextLines.h"
#include "TestEnvironment.h"

#include <QFile>
#include <QTest>

class TestTextFiles : public QObject {
    Q_OBJECT
private slots:
    void linesAreCutLikeAStringList_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("empty") << QByteArray() << QStringList();
        QTest::newRow("no final break") << QByteArray("a\r\nb") << QStringList{"a", "b"};
        QTest::newRow("final break adds nothing") << QByteArray("a\n") << QStringList{"a"};
        QTest::newRow("CR alone") << QByteArray("a\rb") << QStringList{"a", "b"};
        QTest::newRow("LF CR is two") << QByteArray("a\n\rb") << QStringList{"a", "", "b"};
        QTest::newRow("CR CR is two") << QByteArray("a\r\rb") << QStringList{"a", "", "b"};
        QTest::newRow("LF LF is two") << QByteArray("a\n\nb\n") << QStringList{"a", "", "b"};
        QTest::newRow("CR CR LF") << QByteArray("a\r\r\nb") << QStringList{"a", "", "b"};
        QTest::newRow("NUL ends the text") << QByteArray("a\nb\0c\nd", 7) << QStringList{"a", "b"};
        QTest::newRow("only a break") << QByteArray("\r\n") << QStringList{""};
        QTest::newRow("blanks kept") << QByteArray("  x \t\n") << QStringList{"  x \t"};
        QTest::newRow("BOM kept") << QByteArray("\xEF\xBB\xBFx")
                                  << QStringList{QString(QChar(0xFEFF)) + "x"};
        QTest::newRow("two BOMs kept") << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBFx\n")
                                       << QStringList{QString(2, QChar(0xFEFF)) + "x"};
    }
    void linesAreCutLikeAStringList() {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, lines);
        QCOMPARE(decodeLines(bytes), lines);
    }

    void decodingPicksUtf8OrWindows1252_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("ascii") << QByteArray("plain") << QString("plain");
        QTest::newRow("utf8") << QByteArray("Gr\xC3\xBC\xC3\x9F") << QString::fromUtf8("Grüß");
        QTest::newRow("1252") << QByteArray("Gr\xFC\xDF \x80") << QString::fromUtf8("Grüß €");
        QTest::newRow("1252 undefined byte") << QByteArray("\x81") << QString(QChar(0x81));
        QTest::newRow("overlong is not utf8") << QByteArray("\xC0\xAF") << QString::fromUtf8("À¯");
        QTest::newRow("surrogate is not utf8")
            << QByteArray("\xED\xA0\x80") << QString::fromUtf8("í\u00A0€");
        QTest::newRow("4-byte utf8") << QByteArray("\xF0\x9F\x98\x80") << QString::fromUtf8("😀");
        QTest::newRow("truncated utf8") << QByteArray("a\xE2\x82") << QString::fromUtf8("aâ‚");
        const QString bom(QChar(0xFEFF));
        QTest::newRow("BOM") << QByteArray("\xEF\xBB\xBF"
                                           "b")
                             << bom + "b";
        QTest::newRow("two BOMs") << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF"
                                                "b")
                                  << bom + bom + "b";
        QTest::newRow("three BOMs")
            << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF\xEF\xBB\xBF") << bom + bom + bom;
        QTest::newRow("BOM inside") << QByteArray("a\xEF\xBB\xBF") << "a" + bom;
    }
    void decodingPicksUtf8OrWindows1252() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(decodeText(bytes), text);
    }

    void windows1252RoundTrips() {
        QByteArray all;
        for (int b = 1; b < 256; ++b)
            all.append(char(b));
        const QString text = decodeWindows1252(all);
        QCOMPARE(encodeText(text, TextEncoding::Windows1252).value(), all);
        QVERIFY(!encodeText(QString::fromUtf8("→"), TextEncoding::Windows1252).has_value());
    }

    void savedListsEndEveryLineWithCrLf() {
        TestEnvironment env;
        saveTextLines("list.txt", {"Grüß", "", "b"});
        QFile file("list.txt");
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("Gr\xC3\xBC\xC3\x9F\r\n\r\nb\r\n"));
        saveTextLines("empty.txt", {});
        QCOMPARE(QFileInfo("empty.txt").size(), 0);
    }

    void failuresNameTheFileAndTheReason() {
        TestEnvironment env;
        try {
            loadTextLines("nothere.txt");
            QFAIL("no failure");
        } catch (const PlatformError& e) {
            QCOMPARE(e.message(),
                     QString("Cannot open file \"nothere.txt\". No such file or directory"));
        }
        QDir().mkdir("blocked");
        try {
            saveTextLines("blocked", {"x"});
            QFAIL("no failure");
        } catch (const PlatformError& e) {
            QVERIFY(e.message().startsWith("Cannot create file \"blocked\". "));
        }
        QVERIFY(QFileInfo("blocked").isDir());
    }

    void errorReportAddsAFullStop_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letter") << "Unable to write to x"
                                << "Unable to write to x.";
        QTest::newRow("full stop") << "Done."
                                   << "Done.";
        QTest::newRow("bracket sorts before") << "Failed (x)"
                                              << "Failed (x)";
        QTest::newRow("empty") << ""
                               << "";
    }
    void errorReportAddsAFullStop() {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QCOMPARE(errorReportText(message), shown);
    }
};

QTEST_GUILESS_MAIN(TestTextFiles)
#include "tst_textfiles.moc"
