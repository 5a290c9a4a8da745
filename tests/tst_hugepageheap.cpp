#include "platform/HugePageHeap.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <sys/auxv.h>

namespace {

// Run as a child: restarts itself the way the program does, then says whether
// the C library found the tunable when the restarted process began, and what
// the environment holds now for the programs it would start.
constexpr const char* kChildMode = "--restart-and-print";

// Whether the environment the process began with turned the tunable on. (The C
// library cuts GLIBC_TUNABLES into its pairs where it stands, so the pairs are
// looked for one by one.)
bool startedWithHugePages() {
    QFile environ("/proc/self/environ");
    if (!environ.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& piece : environ.readAll().split('\0')) {
        if (piece == "glibc.malloc.hugetlb=1" || piece == "GLIBC_TUNABLES=glibc.malloc.hugetlb=1")
            return true;
    }
    return false;
}

int restartAndPrint(char* argv[]) {
    restartWithHugePageHeap(argv);
    const char* now = std::getenv("GLIBC_TUNABLES");
    std::printf("huge pages %s\nnow %s\nmarker %s\n", startedWithHugePages() ? "on" : "off",
                now ? now : "(unset)",
                std::getenv("QUORVEL_TUNABLES_BEFORE_RESTART") ? "left" : "gone");
    return 0;
}

// The program interpreter (the dynamic loader) this process was started with: the
// file mapped where the C library says it was loaded.
QString programInterpreter() {
    const unsigned long base = getauxval(AT_BASE);
    QFile maps("/proc/self/maps");
    if (base == 0 || !maps.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 6 && fields[0].split('-')[0].toULong(nullptr, 16) == base)
            return QString::fromLocal8Bit(fields.last());
    }
    return {};
}

} // namespace

class TestHugePageHeap : public QObject {
    Q_OBJECT
private slots:
    void tunableIsAddedUnlessChosen_data() {
        QTest::addColumn<QByteArray>("current");
        QTest::addColumn<bool>("unset");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("unset") << QByteArray() << true << QByteArray("glibc.malloc.hugetlb=1");
        QTest::newRow("empty") << QByteArray() << false << QByteArray("glibc.malloc.hugetlb=1");
        QTest::newRow("others kept")
            << QByteArray("glibc.malloc.arena_max=2") << false
            << QByteArray("glibc.malloc.arena_max=2:glibc.malloc.hugetlb=1");
        QTest::newRow("user chose 0")
            << QByteArray("glibc.malloc.hugetlb=0") << false << QByteArray();
        QTest::newRow("user chose among others")
            << QByteArray("glibc.malloc.arena_max=2:glibc.malloc.hugetlb=2") << false
            << QByteArray();
        QTest::newRow("a longer name is another tunable")
            << QByteArray("glibc.malloc.hugetlbx=0") << false
            << QByteArray("glibc.malloc.hugetlbx=0:glibc.malloc.hugetlb=1");
    }
    void tunableIsAddedUnlessChosen() {
        QFETCH(QByteArray, current);
        QFETCH(bool, unset);
        QFETCH(QByteArray, expected);
        const std::optional<std::string> result =
            tunablesWithHugePages(unset ? nullptr : current.constData());
        QCOMPARE(QByteArray(result ? result->c_str() : ""), expected);
    }

    // The program really starts afresh, with its arguments and the tunable, and
    // only once; what it starts in turn gets the user's environment.
    void restartCarriesTheTunable_data() {
        QTest::addColumn<QString>("userTunables");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("none") << QString()
                              << QByteArray("huge pages on\nnow (unset)\nmarker gone\n");
        QTest::newRow("others")
            << QString("glibc.malloc.arena_max=4")
            << QByteArray("huge pages on\nnow glibc.malloc.arena_max=4\nmarker gone\n");
        QTest::newRow("user's own choice")
            << QString("glibc.malloc.hugetlb=0")
            << QByteArray("huge pages off\nnow glibc.malloc.hugetlb=0\nmarker gone\n");
    }
    void restartCarriesTheTunable() {
        QFETCH(QString, userTunables);
        QFETCH(QByteArray, expected);
        if (!hugePagesOnRequest())
            QSKIP("the kernel does not hand out huge pages on request here");
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove("GLIBC_TUNABLES");
        if (!userTunables.isNull())
            environment.insert("GLIBC_TUNABLES", userTunables);
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {kChildMode});
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitCode(), 0);
        QCOMPARE(child.readAllStandardOutput(), expected);
    }

    // Started by naming the dynamic loader (the way round a mount that forbids
    // running programs), the process's executable is the loader: starting that
    // afresh would not start the program, so the step is skipped.
    void startedThroughTheLoaderItRunsOn() {
        if (!hugePagesOnRequest())
            QSKIP("the kernel does not hand out huge pages on request here");
        const QString loader = programInterpreter();
        if (loader.isEmpty())
            QSKIP("no program interpreter found");
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove("GLIBC_TUNABLES");
        child.setProcessEnvironment(environment);
        child.start(loader, {QCoreApplication::applicationFilePath(), kChildMode});
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.readAllStandardError(), QByteArray());
        QCOMPARE(child.exitCode(), 0);
        QCOMPARE(child.readAllStandardOutput(),
                 QByteArray("huge pages off\nnow (unset)\nmarker gone\n"));
    }
};

int main(int argc, char* argv[]) {
    if (argc == 2 && std::strcmp(argv[1], kChildMode) == 0)
        return restartAndPrint(argv);
    QCoreApplication app(argc, argv);
    TestHugePageHeap test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_hugepageheap.moc"
