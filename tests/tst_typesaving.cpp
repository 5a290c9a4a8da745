#include "core/types/TypeStore.h"
#include "QuorvelMain.h"
#include "TestEnvironment.h"

#include <atomic>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QTemporaryDir>
#include <QTest>
#include <thread>

// The type store shared with other Quorvels and with what is in the working
// directory: saves at once, saves cut short, links planted at the list's name.
class TestTypeSaving : public QObject {
    Q_OBJECT
private slots:
    // Each of two saving at once reads the list, adds its name and writes it
    // back: without a lock one writes over the other's name.
    void savesAtOnceLoseNoType() {
        TestEnvironment env;
        constexpr int kEach = 40;
        std::atomic<int> failures{0};
        const auto save = [&failures](const QString& prefix) {
            for (int i = 0; i < kEach; ++i) {
                try {
                    TypeStore::appendToTypeList(prefix + QString::number(i));
                } catch (...) {
                    ++failures;
                }
            }
        };
        std::thread first(save, QStringLiteral("A"));
        std::thread second(save, QStringLiteral("B"));
        first.join();
        second.join();
        QCOMPARE(failures.load(), 0);
        QStringList listed = TypeStore::loadTypeList();
        QCOMPARE(listed.size(), 2 * kEach);
        for (int i = 0; i < kEach; ++i) {
            QVERIFY(listed.contains(QStringLiteral("A%1").arg(i)));
            QVERIFY(listed.contains(QStringLiteral("B%1").arg(i)));
        }
        // The lock goes with the save.
        QVERIFY(!QFile::exists(env.typeListFile() + ".lock"));
    }

    // Temporary files of the store that killed saves left are removed when a
    // window starts, whatever their age, unless another Quorvel holds the lock;
    // others' files and other files of the same form stay.
    void leftoversOfKilledSavesGoAtStart_data() {
        QTest::addColumn<bool>("lockHeld");
        QTest::newRow("lock free") << false;
        QTest::newRow("another Quorvel saving") << true;
    }
    void leftoversOfKilledSavesGoAtStart() {
        QFETCH(bool, lockHeld);
        TestEnvironment env;
        env.writeTypeList("Sales\r\n");
        const QString dir = env.descriptionDir();
        const QStringList ours{dir + "/.FileTypes.txt.quorvel-save-Ab3dE9",
                               dir + "/.Sales.ini.quorvel-save-xY7z01",
                               env.filePath(".FileTypes.txt.quorvel-save-Qw12Er")};
        const QStringList kept{dir + "/.export.csv.quorvel-save-Zz9Zz9",
                               dir + "/.Sales.ini.quorvel-save-short", dir + "/Sales.ini"};
        for (const QString& path : ours + kept)
            env.writeFile(path, "left");
        env.writeFile("FileTypes.txt", "Books\r\n");
        QLockFile other(env.typeListFile() + ".lock");
        QLockFile otherInWorkingDirectory(env.filePath("FileTypes.txt.lock"));
        if (lockHeld)
            QVERIFY(other.lock() && otherInWorkingDirectory.lock());

        TfQuorvel window;
        for (const QString& path : ours)
            QCOMPARE(QFile::exists(path), lockHeld);
        for (const QString& path : kept)
            QVERIFY(QFile::exists(path));
        QCOMPARE(window.cmbxFileType->count(), 1);
    }

    // A link at the working directory's "FileTypes.txt" (an unpacked archive, a
    // cloned repository) is not a list: what it points at is neither shown nor
    // copied, and the list in the description directory is used.
    void linkInTheWorkingDirectoryIsNoList() {
        TestEnvironment env;
        QTemporaryDir elsewhere;
        const QByteArray secret("private line\r\n");
        const QString target = elsewhere.filePath("secret");
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(secret) == secret.size());
        file.close();
        env.writeTypeList("Books\r\n");
        QVERIFY(QFile::link(target, env.filePath("FileTypes.txt")));

        QCOMPARE(TypeStore::loadTypeList(), QStringList{"Books"});
        TypeStore::appendToTypeList("Sales");
        QCOMPARE(env.readFile(env.typeListFile()), QByteArray("Books\r\nSales\r\n"));
        QVERIFY(QFileInfo(env.filePath("FileTypes.txt")).isSymLink());
        QCOMPARE(env.readFile(target), secret);
    }
};

QTEST_MAIN(TestTypeSaving)
#include "tst_typesaving.moc"
