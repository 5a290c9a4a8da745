#include "platform/PlatformError.h"
#include "platform/ProfileFile.h"
#include "TestEnvironment.h"

#include <cerrno>
#include <QDir>
#include <QFile>
#include <QTest>

class TestProfileFile : public QObject {
    Q_OBJECT
private slots:
    void readsValuesLikeTheProfileFunctions_data() {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("value");
        QTest::newRow("plain") << QByteArray("[General]\r\nDelimiter=;\r\n") << ";";
        QTest::newRow("any case") << QByteArray("[gEnErAl]\nDELIMITER=;\n") << ";";
        QTest::newRow("empty is not the default") << QByteArray("[General]\nDelimiter=\n") << "";
        QTest::newRow("missing key") << QByteArray("[General]\nNumCols=3\n") << "fallback";
        QTest::newRow("missing section") << QByteArray("[Other]\nDelimiter=;\n") << "fallback";
        QTest::newRow("blanks around") << QByteArray("[General]\n  Delimiter = | \n") << "|";
        QTest::newRow("quoted") << QByteArray("[General]\nDelimiter=\" \"\n") << " ";
        QTest::newRow("first section wins")
            << QByteArray("[General]\nDelimiter=a\n[General]\nDelimiter=b\n") << "a";
        QTest::newRow("key in another section")
            << QByteArray("[X]\nDelimiter=x\n[General]\n") << "fallback";
        QTest::newRow("long value")
            << QByteArray("[General]\nDelimiter=" + QByteArray(3000, 'v') + "\n")
            << QString(2047, 'v');
    }
    void readsValuesLikeTheProfileFunctions() {
        QFETCH(QByteArray, ini);
        QFETCH(QString, value);
        TestEnvironment env;
        const QString path = env.writeFile("t.ini", ini);
        QCOMPARE(ProfileFile(path).readString("General", "Delimiter", "fallback"), value);
    }

    void readsIntegers_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value");
        QTest::newRow("decimal") << "27" << 27;
        QTest::newRow("leading blanks") << "   7" << 7;
        QTest::newRow("sign") << "-3" << -3;
        QTest::newRow("plus") << "+3" << 3;
        QTest::newRow("dollar hex") << "$1A" << 26;
        QTest::newRow("0x hex") << "0x1f" << 31;
        QTest::newRow("hex all bits") << "$FFFFFFFF" << -1;
        QTest::newRow("largest") << "2147483647" << 2147483647;
        QTest::newRow("too large") << "2147483648" << 5;
        QTest::newRow("trailing text") << "7 columns" << 5;
        QTest::newRow("trailing blank") << "7 " << 7; // blanks around a value are not part of it
        QTest::newRow("empty") << "" << 5;
        QTest::newRow("word") << "seven" << 5;
        QTest::newRow("bare prefix") << "0x" << 5;
    }
    void readsIntegers() {
        QFETCH(QString, text);
        QFETCH(int, value);
        TestEnvironment env;
        const QString path = env.writeFile("t.ini", "[General]\nNumCols=" + text.toUtf8() + "\n");
        QCOMPARE(ProfileFile(path).readInteger("General", "NumCols", 5), value);
    }

    void writesInPlaceAndErasesSections() {
        TestEnvironment env;
        const QString path = env.writeFile(
            "t.ini",
            "[general]\nnumcols=3\nOther=keep\n\n[ColNames]\nElCaption1=Old\nElCaption9=Old\n");
        ProfileFile ini(path);
        ini.eraseSection("COLNAMES");
        ini.writeInteger("General", "NumCols", 2);
        ini.writeString("General", "Delimiter", ";");
        ini.writeString("ColNames", "ElCaption1", "New");
        ini.updateFile();
        QCOMPARE(env.readFile(path),
                 QByteArray("[general]\r\nNumCols=2\r\nOther=keep\r\nDelimiter=;\r\n\r\n"
                            "[ColNames]\r\nElCaption1=New\r\n"));
        const ProfileFile back(path);
        QCOMPARE(back.readString("ColNames", "ElCaption9", "?"), QString("?"));
        QCOMPARE(back.readInteger("General", "NumCols", 5), 2);
    }

    // A NUL would end the file's text when it is read again: such a value, key or
    // section is refused and the file keeps what it held.
    void textWithANulIsRefused_data() {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        const QString nul(QChar(0));
        QTest::newRow("value") << "General"
                               << "Delimiter" << nul + ";";
        QTest::newRow("value end") << "General"
                                   << "Delimiter"
                                   << ";" + nul;
        QTest::newRow("key") << "General"
                             << "Deli" + nul + "miter"
                             << ";";
        QTest::newRow("section") << "Gen" + nul + "eral"
                                 << "Delimiter"
                                 << ";";
    }
    void textWithANulIsRefused() {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        TestEnvironment env;
        const QByteArray before("[General]\r\nDelimiter=|\r\n[ColNames]\r\nElCaption1=A\r\n");
        const QString path = env.writeFile("t.ini", before);
        ProfileFile ini(path);
        try {
            ini.writeString(section, key, value);
            QFAIL("no failure");
        } catch (const PlatformError& e) {
            QCOMPARE(e.message(), "Unable to write to " + path);
        }
        ini.updateFile();
        QCOMPARE(env.readFile(path), before);
        QCOMPARE(ProfileFile(path).readString("ColNames", "ElCaption1", "?"), QString("A"));
    }

    // A description holds a few hundred bytes: a file larger than 1 MiB is refused
    // before more of it is read, so that reading it cannot stall the program.
    void filesLargerThanADescriptionAreRefused_data() {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("refused");
        QTest::newRow("1 MiB") << ProfileFile::kMostFileBytes << false;
        QTest::newRow("a byte more") << ProfileFile::kMostFileBytes + 1 << true;
        QTest::newRow("100 MB") << qint64(100'000'000) << true;
    }
    void filesLargerThanADescriptionAreRefused() {
        QFETCH(qint64, size);
        QFETCH(bool, refused);
        TestEnvironment env;
        const QByteArray head("[General]\r\nNumCols=3\r\n");
        const QString path = env.writeFile("t.ini", head);
        QVERIFY(QFile::resize(path, size)); // the rest of the file is NULs
        try {
            QCOMPARE(ProfileFile(path).readInteger("General", "NumCols", 5), 3);
            QVERIFY(!refused);
        } catch (const PlatformError& e) {
            QVERIFY(refused);
            QCOMPARE(e.message(), "Cannot open file \"" + path +
                                      "\". The file is larger than 1 MiB, too large for a "
                                      "description");
        }
    }

    void aFailedWriteIsReported() {
        TestEnvironment env;
        const QString path = env.writeFile("dir/t.ini", "[General]\r\nNumCols=3\r\n");
        ProfileFile ini(path);
        ini.writeInteger("General", "NumCols", 4);
        // A directory where the file should go.
        QFile::remove(path);
        QDir().mkdir(path);
        try {
            ini.updateFile();
            QFAIL("no failure");
        } catch (const PlatformError& e) {
            // With the system's reason.
            QCOMPARE(e.message(), "Unable to write to " + path + ". " + systemReason(EISDIR));
        }
        QVERIFY(QFileInfo(path).isDir());
    }
};

QTEST_GUILESS_MAIN(TestProfileFile)
#include "tst_profilefile.moc"
