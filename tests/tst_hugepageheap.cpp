#include "platform/HugePageHeap.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <QProcess>
#include <QTest>

namespace {

// Run as a child: restarts itself the way the program does, then says what the
// restarted process found.
constexpr const char* kChildMode = "--restart-and-print";

int restartAndPrint(char* argv[]) {
    restartWithHugePageHeap(argv);
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    std::printf("%s %s\n", argv[1], tunables ? tunables : "(unset)");
    return 0;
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
    // only once.
    void restartCarriesTheTunable() {
        if (!hugePagesOnRequest())
            QSKIP("the kernel does not hand out huge pages on request here");
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("GLIBC_TUNABLES", "glibc.malloc.arena_max=4");
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), {kChildMode});
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitCode(), 0);
        QCOMPARE(child.readAllStandardOutput(),
                 QByteArray(kChildMode) + " glibc.malloc.arena_max=4:glibc.malloc.hugetlb=1\n");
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
