/*
 * Checks what the program remembers between runs: the last type, the last folder and the recent
 * files. Settings is a namespace, so there is no object to make; its functions work on the file at
 * filePath(), which lies in the folder of the current TestEnvironment. Each test therefore makes
 * its environment before the first call. Some tests go through the setters and read back, others
 * write the file themselves to see how damaged or changed contents are taken.
 */
#include "platform/Settings.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTest>

using Settings::RecentFile;

namespace {

// Entries with an empty type, as the tests below add them, so that whole lists can be compared.
QList<RecentFile> filesNamed(const QStringList& paths) {
    QList<RecentFile> files;
    for (const QString& path : paths)
        files.append({path, QString()});
    return files;
}

} // namespace

class TestSettings : public QObject {
    Q_OBJECT
private slots:
    void choicesAreKeptInTheConfigurationFolder() {
        TestEnvironment env;
        QCOMPARE(Settings::filePath(), env.descriptionDir() + "/quorvel.conf");
        // A fresh folder gives empty answers, not an error, before anything has been set.
        QCOMPARE(Settings::lastType(), QString());
        QCOMPARE(Settings::lastFolder(), QString());
        QVERIFY(Settings::recentFiles().isEmpty());
        Settings::setLastType("Monthly_Sales");
        Settings::setLastFolder("/data/2024 ü");
        Settings::addRecentFile({"/data/a.csv", "Sales"});
        QCOMPARE(Settings::lastType(), QString("Monthly_Sales"));
        QCOMPARE(Settings::lastFolder(), QString("/data/2024 ü"));
        const QList<RecentFile> recent{{"/data/a.csv", "Sales"}};
        QCOMPARE(Settings::recentFiles(), recent);
        // An INI file that other parts of the program, and people, can read.
        const QSettings ini(Settings::filePath(), QSettings::IniFormat);
        QCOMPARE(ini.status(), QSettings::NoError);
        QCOMPARE(ini.value("Open/LastType").toString(), QString("Monthly_Sales"));
        QVERIFY(env.readFile(Settings::filePath()).contains("[Open]"));
        // Nothing lands in the working directory.
        QCOMPARE(QDir(env.workDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList());
    }

    void recentFilesAreNewestFirst_data() {
        QTest::addColumn<QStringList>("opened");
        QTest::addColumn<QStringList>("removed");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("newest first")
            << QStringList{"a", "b", "c"} << QStringList() << QStringList{"c", "b", "a"};
        QTest::newRow("reopened moves to the top")
            << QStringList{"a", "b", "c", "a"} << QStringList() << QStringList{"a", "c", "b"};
        // Eight are kept: adding the ninth pushes out "1", the one opened longest ago.
        QTest::newRow("oldest beyond the most kept goes")
            << QStringList{"1", "2", "3", "4", "5", "6", "7", "8", "9"} << QStringList()
            << QStringList{"9", "8", "7", "6", "5", "4", "3", "2"};
        // "x" was not in the list, so removing it must leave the others as they are.
        QTest::newRow("removed") << QStringList{"a", "b", "c"} << QStringList{"b", "x"}
                                 << QStringList{"c", "a"};
        QTest::newRow("all removed") << QStringList{"a"} << QStringList{"a"} << QStringList();
    }
    void recentFilesAreNewestFirst() {
        QFETCH(QStringList, opened);
        QFETCH(QStringList, removed);
        QFETCH(QStringList, listed);
        TestEnvironment env;
        // The first path is opened first and so ends up last in the list. Removals come after all
        // the openings.
        for (const QString& path : opened)
            Settings::addRecentFile({path, QString()});
        for (const QString& path : removed)
            Settings::removeRecentFile(path);
        QCOMPARE(Settings::recentFiles(), filesNamed(listed));
    }

    void reopenedFileKeepsItsNewType() {
        TestEnvironment env;
        Settings::addRecentFile({"/d/a.csv", "Books"});
        Settings::addRecentFile({"/d/b.csv", ""});
        // The same path with another type replaces the old entry instead of adding a second: two
        // files remain, a.csv on top and now with Sales.
        Settings::addRecentFile({"/d/a.csv", "Sales"});
        const QList<RecentFile> recent{{"/d/a.csv", "Sales"}, {"/d/b.csv", ""}};
        QCOMPARE(Settings::recentFiles(), recent);
    }

    // A settings file edited by hand, or not one at all, gives what it can and
    // never stops the program.
    // A configuration folder that cannot be made: nothing is remembered, and
    // nothing fails.
    void unwritableFolderRemembersNothing() {
        TestEnvironment env;
        // The variable names a plain file, and no folder can be made inside a file, whatever
        // rights the user has.
        qputenv("XDG_CONFIG_HOME", env.writeFile("not-a-folder", "x").toLocal8Bit());
        Settings::setLastType("Books");
        Settings::setLastFolder("/data");
        Settings::addRecentFile({"/data/a.csv", "Books"});
        Settings::removeRecentFile("/data/b.csv");
        QCOMPARE(Settings::lastType(), QString());
        QCOMPARE(Settings::lastFolder(), QString());
        QVERIFY(Settings::recentFiles().isEmpty());
        // The file standing in the way must not have been replaced or written to.
        QCOMPARE(env.readFile("not-a-folder"), QByteArray("x"));
    }

    void damagedFileGivesWhatItCan_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("lastType");
        QTest::addColumn<QStringList>("recent");
        // The length is given because the bytes start with a zero; without it the text would end
        // there and the file would be empty.
        QTest::newRow("binary") << QByteArray("\x00\xff\x01[[[=\n", 8) << QString()
                                << QStringList();
        // The entry without a path is passed over and the one after it still read, so the list
        // isn't cut at the first gap.
        QTest::newRow("entry without a path")
            << QByteArray("[Open]\nLastType=Books\n[RecentFiles]\n1\\Path=\n2\\Path=/x.csv\n"
                          "size=2\n")
            << "Books" << QStringList{"/x.csv"};
        // The first eight of the nine are taken, in the file's order, and "i" is dropped.
        QTest::newRow("more entries than kept")
            << QByteArray("[RecentFiles]\n1\\Path=a\n2\\Path=b\n3\\Path=c\n4\\Path=d\n5\\Path=e\n"
                          "6\\Path=f\n7\\Path=g\n8\\Path=h\n9\\Path=i\nsize=9\n")
            << QString() << QStringList{"a", "b", "c", "d", "e", "f", "g", "h"};
        // Counting up to the claimed size took most of an hour.
        QTest::newRow("count far beyond the entries")
            << QByteArray("[RecentFiles]\n1\\Path=a\n2\\Path=b\nsize=2147483647\n") << QString()
            << QStringList{"a", "b"};
    }
    // The file is read once, not on every access: a large one made starting
    // slow. What another Quorvel wrote meanwhile is kept with the next change.
    void fileIsReadOnceAndChangesMerge() {
        TestEnvironment env;
        env.writeFile(Settings::filePath(), "[Open]\nLastType=Books\n");
        QCOMPARE(Settings::lastType(), QString("Books"));
        // Another Quorvel's change.
        env.writeFile(Settings::filePath(), "[Open]\nLastType=Monthly_Sales\n");
        // Still the old value: a change made on disk isn't noticed by reading a setting.
        QCOMPARE(Settings::lastType(), QString("Books"));
        QVERIFY(Settings::recentFiles().isEmpty());
        // Setting one value takes in the file as it now stands before writing. If it wrote from
        // memory, Books would come back and the other program's change be lost.
        Settings::setLastFolder("/data");
        QCOMPARE(Settings::lastType(), QString("Monthly_Sales"));
        const QSettings ini(Settings::filePath(), QSettings::IniFormat);
        QCOMPARE(ini.value("Open/LastType").toString(), QString("Monthly_Sales"));
        QCOMPARE(ini.value("Open/LastFolder").toString(), QString("/data"));
    }

    void damagedFileGivesWhatItCan() {
        QFETCH(QByteArray, text);
        QFETCH(QString, lastType);
        QFETCH(QStringList, recent);
        TestEnvironment env;
        // Written before the first call to Settings in this environment, since a file changed
        // after it has been read would go unnoticed.
        env.writeFile(Settings::filePath(), text);
        QCOMPARE(Settings::lastType(), lastType);
        QCOMPARE(Settings::recentFiles(), filesNamed(recent));
    }
};

QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
