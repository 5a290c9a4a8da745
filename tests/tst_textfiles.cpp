/*
 * Checks how text gets from bytes to lines and back to disk: where lines are cut, when bytes are
 * read as UTF-8 or as Windows-1252, and how a save replaces the file at its name. The decoding
 * tests work on byte arrays alone, while the saving tests write real files and then look at the
 * whole directory, so that a stray temporary file shows as well as wrong contents. Bare names such
 * as "list.txt" are expected to lie in the environment's directory, so those tests create their
 * TestEnvironment first.
 */
#include "platform/AtomicFile.h"
#include "platform/PlatformError.h"
#include "platform/TextCodec.h"
#include "platform/TextLines.h"
#include "TestEnvironment.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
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
        // Only CR followed by LF is one break. Here LF ends "a", and the CR after it, with no LF
        // behind it, ends an empty line.
        QTest::newRow("LF CR is two") << QByteArray("a\n\rb") << QStringList{"a", "", "b"};
        QTest::newRow("CR CR is two") << QByteArray("a\r\rb") << QStringList{"a", "", "b"};
        QTest::newRow("LF LF is two") << QByteArray("a\n\nb\n") << QStringList{"a", "", "b"};
        // The first CR stands alone and the second pairs with the LF: two breaks, not three.
        QTest::newRow("CR CR LF") << QByteArray("a\r\r\nb") << QStringList{"a", "", "b"};
        // The length 7 is given because a QByteArray made from the literal alone would stop at the
        // NUL and never hold the "c\nd" behind it.
        QTest::newRow("NUL ends the text") << QByteArray("a\nb\0c\nd", 7) << QStringList{"a", "b"};
        // One empty line, whereas empty input has no lines at all; a saved list of one empty
        // string can thus be told from an empty list.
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
        // FC cannot occur in UTF-8, so the whole text is read as Windows-1252, where 80 is the
        // euro sign.
        QTest::newRow("1252") << QByteArray("Gr\xFC\xDF \x80") << QString::fromUtf8("Grüß €");
        // Windows-1252 gives 81 no character; it becomes the code point of the same number, so
        // that no byte is lost.
        QTest::newRow("1252 undefined byte") << QByteArray("\x81") << QString(QChar(0x81));
        // C0 AF would be "/" written in two bytes where one is enough, which UTF-8 forbids.
        QTest::newRow("overlong is not utf8") << QByteArray("\xC0\xAF") << QString::fromUtf8("À¯");
        // ED A0 80 would be U+D800, half of a surrogate pair, which is no character in UTF-8.
        QTest::newRow("surrogate is not utf8")
            << QByteArray("\xED\xA0\x80") << QString::fromUtf8("í\u00A0€");
        QTest::newRow("4-byte utf8") << QByteArray("\xF0\x9F\x98\x80") << QString::fromUtf8("😀");
        // A last character cut short is one still being written: no sign against UTF-8.
        QTest::newRow("utf8 cut short at the end")
            << QByteArray("\xC3\xBC\xE2\x82") << QString::fromUtf8("ü\uFFFD");
        // F0 may begin a four-byte character, so the text stays UTF-8 and the unfinished end
        // becomes one U+FFFD.
        QTest::newRow("4-byte utf8 cut short at the end")
            << QByteArray("a\xF0") << QString::fromUtf8("a\uFFFD");
        // E2 82 lacks its third byte, but text follows, so this is not a cut at the end and the
        // bytes are read as Windows-1252. The literal is split because "\x82b" would take the b as
        // another hex digit.
        QTest::newRow("truncated utf8 within the text") << QByteArray("a\xE2\x82"
                                                                      "b")
                                                        << QString::fromUtf8("aâ‚b");
        // After E0 the next byte must be A0 to BF, so E0 80 at the end is no unfinished character
        // and counts against UTF-8.
        QTest::newRow("cut short, but no character begins so")
            << QByteArray("a\xE0\x80") << QString::fromUtf8("aà€");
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
        // Every byte value but 0 has to come back unchanged, those Windows-1252 leaves undefined
        // included.
        for (int b = 1; b < 256; ++b)
            all.append(char(b));
        const QString text = decodeWindows1252(all);
        QCOMPARE(encodeText(text, TextEncoding::Windows1252).value(), all);
        // The arrow has no Windows-1252 byte: the encoder returns nothing and does not put a
        // substitute character in its place.
        QVERIFY(!encodeText(QString::fromUtf8("→"), TextEncoding::Windows1252).has_value());
    }

    void savedListsEndEveryLineWithCrLf() {
        TestEnvironment env;
        saveTextLines("list.txt", {"Grüß", "", "b"});
        QFile file("list.txt");
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("Gr\xC3\xBC\xC3\x9F\r\n\r\nb\r\n"));
        // No lines make a file of 0 bytes, not a lone CR LF, which would read back as one empty
        // line.
        saveTextLines("empty.txt", {});
        QCOMPARE(QFileInfo("empty.txt").size(), 0);
    }

    void failuresNameTheFileAndTheReason() {
        TestEnvironment env;
        try {
            loadTextLines("nothere.txt");
            // Reached only if nothing was thrown; QFAIL then records the failure and leaves the
            // test.
            QFAIL("no failure");
        } catch (const PlatformError& e) {
            QCOMPARE(e.message(),
                     QString("Cannot open file \"nothere.txt\". No such file or directory"));
        }
        // A directory at the target name makes the save fail. Only the start of the message is
        // compared, not the reason after it, and the directory must still be there afterwards.
        QDir().mkdir("blocked");
        try {
            saveTextLines("blocked", {"x"});
            QFAIL("no failure");
        } catch (const PlatformError& e) {
            QVERIFY(e.message().startsWith("Cannot create file \"blocked\". "));
        }
        QVERIFY(QFileInfo("blocked").isDir());
    }

    // A link at the saved name is replaced by the file itself: whatever it points
    // at, elsewhere or nowhere, is never written.
    void savesReplaceALinkNotWhatItPointsAt_data() {
        QTest::addColumn<QString>("pointsAt");
        // The values are names inside the other directory. "missing" is never created there, so
        // that row's link leads nowhere.
        QTest::newRow("a file elsewhere") << "file";
        QTest::newRow("nothing") << "missing";
        QTest::newRow("a directory") << "dir";
        QTest::newRow("a link to a file") << "link";
    }
    void savesReplaceALinkNotWhatItPointsAt() {
        QFETCH(QString, pointsAt);
        TestEnvironment env;
        QTemporaryDir elsewhere;
        const QString victim = elsewhere.filePath("victim.txt");
        QFile file(victim);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("theirs\n") == 7);
        file.close();
        QVERIFY(QDir(elsewhere.path()).mkdir("dir"));
        QVERIFY(QFile::link(victim, elsewhere.filePath("link")));
        QVERIFY(QFile::link(elsewhere.filePath(pointsAt), env.filePath("list.txt")));

        saveTextLines("list.txt", {"ours"});
        QVERIFY(!QFileInfo("list.txt").isSymLink());
        QCOMPARE(env.readFile("list.txt"), QByteArray("ours\r\n"));
        QCOMPARE(env.readFile(victim), QByteArray("theirs\n"));
        // Had the save followed the link, the listing would show it: in the "missing" row a file
        // of that name would have appeared. Hidden and System are asked for so that dot files and
        // broken links are listed too.
        QCOMPARE(
            QDir(elsewhere.path())
                .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
            QStringList({"dir", "link", "victim.txt"}));
        QVERIFY(QDir(elsewhere.filePath("dir")).isEmpty());
    }

    // The file keeps its permissions; one the user made read-only is not replaced.
    void savesKeepPermissions() {
        TestEnvironment env;
        const QString path = env.writeFile("list.txt", "old\r\n");
        // In Qt's bits this is 0x6064. Reading it back also gives the user's bits, 0x6664, and the
        // mask 0x7077 takes those out again. Group write is in the set because a common umask
        // strips it from a newly created file, so a save that did not restore permissions would
        // show.
        const auto shared = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                            QFile::WriteGroup | QFile::ReadOther;
        QVERIFY(QFile::setPermissions(path, shared));
        saveTextLines("list.txt", {"new"});
        // The owner's, group's and others' bits; the user's repeat the owner's here.
        QCOMPARE(QFile::permissions(path) & QFile::Permissions(0x7077), shared);
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadUser));
        // A privileged user can write even a read-only file, so the refusal below cannot be
        // expected then.
        if (QFileInfo(path).isWritable())
            QSKIP("this user may write any file");
        QVERIFY_THROWS_EXCEPTION(PlatformError, saveTextLines("list.txt", {"newer"}));
        QCOMPARE(env.readFile("list.txt"), QByteArray("new\r\n"));
    }

    // A file written a piece at a time replaces the old one only once committed;
    // one given up on the way, or whose writer goes without committing, leaves
    // the old file as it was and no temporary file.
    void piecewiseWritesReplaceOnlyWhenCommitted() {
        TestEnvironment env;
        const QString path = env.writeFile("out.csv", "old\n");
        // The temporary file's name begins with a dot, so without Hidden the count of two below
        // would not see it.
        const auto entries = [&] {
            return QDir(env.workDir())
                .entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
        };
        {
            // The inner block ends this writer's life without a commit; its destructor has to
            // remove the temporary file.
            AtomicWriter writer(path);
            QVERIFY(writer.open());
            QVERIFY(writer.write("a,b\n", 4));
            QCOMPARE(entries().size(), 2); // the old file and the temporary one
            QCOMPARE(env.readFile("out.csv"), QByteArray("old\n"));
        }
        QCOMPARE(entries(), QStringList{"out.csv"});
        QCOMPARE(env.readFile("out.csv"), QByteArray("old\n"));
        AtomicWriter writer(path);
        QVERIFY(writer.open());
        QVERIFY(writer.write("a,b\n", 4) && writer.write("c,d\n", 4));
        QVERIFY(writer.commit());
        QCOMPARE(env.readFile("out.csv"), QByteArray("a,b\nc,d\n"));
        QCOMPARE(entries(), QStringList{"out.csv"});
        // A folder that is not there: a reason, and nothing written.
        AtomicWriter nowhere(env.filePath("missing/out.csv"));
        // Once open has failed, write and commit must report failure as well.
        QVERIFY(!nowhere.open());
        QVERIFY(!nowhere.reason().isEmpty());
        QVERIFY(!nowhere.write("x", 1) && !nowhere.commit());
    }

    // A save killed on the way leaves its temporary file behind; the next save
    // into that directory removes such files of ours once nobody can be writing
    // them, and nothing else.
    void staleTemporaryFilesAreRemoved() {
        TestEnvironment env;
        const QDateTime anHourAgo = QDateTime::currentDateTime().addSecs(-3600);
        // setFileTime needs an open file, and ReadWrite opens it without emptying it. A QVERIFY
        // that fails in here leaves only the lambda; the test itself goes on.
        const auto writeAged = [&](const QString& name, const QDateTime& time) {
            QFile file(env.writeFile(name, "partial"));
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(time, QFileDevice::FileModificationTime));
        };
        writeAged(".list.txt.quorvel-save-Ab3dEf", anHourAgo);
        // Left by a save of another file: the cleaning covers the directory, not just the name
        // being saved.
        writeAged(".Books.ini.quorvel-save-zzzzzz", anHourAgo);
        writeAged(".list.txt.quorvel-save-Gh5jKl", QDateTime::currentDateTime()); // being written
        // The name has seven characters after the last hyphen where the others have six, so it
        // does not count as ours, old as it is.
        writeAged(".list.txt.quorvel-save-toolong", anHourAgo);
        writeAged("list.txt.backup", anHourAgo);
        writeAged("list.txt.AbCdEf", anHourAgo);
        // The name fits the pattern and the link's target is an hour old, yet the link has to
        // stay, and its target too.
        QVERIFY(QFile::link("list.txt.backup", env.filePath(".x.quorvel-save-Mn7pQr")));

        saveTextLines("list.txt", {"ours"});
        QCOMPARE(
            QDir(env.workDir())
                .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                           QDir::Name),
            QStringList({".list.txt.quorvel-save-Gh5jKl", ".list.txt.quorvel-save-toolong",
                         ".x.quorvel-save-Mn7pQr", "list.txt", "list.txt.AbCdEf",
                         "list.txt.backup"}));
    }

    void errorReportAddsAFullStop_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        QTest::newRow("letter") << "Unable to write to x"
                                << "Unable to write to x.";
        QTest::newRow("full stop") << "Done."
                                   << "Done.";
        // ")" is 0x29 and "." is 0x2E: a message whose last character sorts before the full stop
        // is left as it is.
        QTest::newRow("bracket sorts before") << "Failed (x)"
                                              << "Failed (x)";
        // Nothing in, nothing out: an empty message does not become a lone full stop.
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
