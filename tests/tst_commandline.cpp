/*
 * Tests how the program reads its command line, on two levels. The first two tests call
 * parseCommandLine and mayHoldApplicationOptions directly, with a table of arguments and expected
 * results. The last one starts the built program through QProcess and checks its exit code and
 * what it writes to standard output and standard error. Both levels expect the same contract: help
 * and version end with status 0, mistakes with status 2.
 */
#include "CommandLine.h"

#include <QProcess>
#include <QTest>

using Outcome = CommandLine::Outcome;

class TestCommandLine : public QObject {
    Q_OBJECT
private slots:
    // Each row gives the arguments, the expected outcome, the type and file read from them, and a
    // piece of the text to be shown. The text is matched by containment, so rows need not repeat
    // the whole usage message.
    void readsTheArguments_data() {
        QTest::addColumn<QStringList>("arguments"); // after the program's name
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<QString>("typeName");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("textHas");
        QTest::newRow("nothing") << QStringList() << Outcome::Run << ""
                                 << ""
                                 << "";
        QTest::newRow("a file") << QStringList{"data.csv"} << Outcome::Run << ""
                                << "data.csv"
                                << "";
        QTest::newRow("a type and a file")
            << QStringList{"--type", "Books", "/d/b.txt"} << Outcome::Run << "Books"
            << "/d/b.txt"
            << "";
        // The blank belongs to the name, because arguments arrive already split and are not split
        // again.
        QTest::newRow("type with equals and blanks")
            << QStringList{"--type=Monthly Sales", "x"} << Outcome::Run << "Monthly Sales"
            << "x"
            << "";
        // As a file manager or a desktop entry's %u hands it over.
        QTest::newRow("a file address")
            << QStringList{"file:///d/My%20Data/b%25.csv"} << Outcome::Run << ""
            << "/d/My Data/b%.csv"
            << "";
        // The scheme is recognised in any letter case, and localhost counts as this computer, so
        // just the path remains.
        QTest::newRow("a file address on this host")
            << QStringList{"FILE://localhost/d/b.csv"} << Outcome::Run << ""
            << "/d/b.csv"
            << "";
        // A file on another host cannot be turned into a local path, so it is refused, and the
        // message quotes the address as it was given.
        QTest::newRow("a file address of another computer")
            << QStringList{"file://server/d/b.csv"} << Outcome::UsageError << ""
            << ""
            << "FILE is on another computer: file://server/d/b.csv";
        // After "--" nothing is an option any more, so "--type" is taken as the name of a file.
        QTest::newRow("a file that looks like an option")
            << QStringList{"--", "--type"} << Outcome::Run << ""
            << "--type"
            << "";
        QTest::newRow("long help") << QStringList{"--help"} << Outcome::Help << ""
                                   << ""
                                   << "Usage: quorvel [options] [FILE]\n";
        // Help is answered even though a file came first on the command line.
        QTest::newRow("short help wins over a file")
            << QStringList{"data.csv", "-h"} << Outcome::Help << ""
            << ""
            << "--type <name>";
        // The version macro must be a string literal, since it is joined to its neighbours at
        // compile time.
        QTest::newRow("version") << QStringList{"--version"} << Outcome::Version << ""
                                 << ""
                                 << "quorvel " QUORVEL_TEST_VERSION "\n";
        QTest::newRow("unknown option") << QStringList{"--colour"} << Outcome::UsageError << ""
                                        << ""
                                        << "quorvel: Unknown option 'colour'.\nUsage: quorvel";
        // With --type as the last argument there is no value left for it; the file before it is
        // not taken instead.
        QTest::newRow("type without a name")
            << QStringList{"x.csv", "--type"} << Outcome::UsageError << ""
            << ""
            << "--type";
        // A name made of a blank alone is refused like a missing one.
        QTest::newRow("empty type name")
            << QStringList{"--type", " ", "x.csv"} << Outcome::UsageError << ""
            << ""
            << "--type";
        QTest::newRow("two files") << QStringList{"a.csv", "b.csv"} << Outcome::UsageError << ""
                                   << ""
                                   << "one FILE at most";
        // Qt's addHelpOption also defines --help-all, so this row makes sure that option is not
        // offered here.
        QTest::newRow("help-all is not an option")
            << QStringList{"--help-all"} << Outcome::UsageError << ""
            << ""
            << "help-all";
    }
    void readsTheArguments() {
        QFETCH(QStringList, arguments);
        QFETCH(Outcome, outcome);
        QFETCH(QString, typeName);
        QFETCH(QString, file);
        QFETCH(QString, textHas);
        // The parser expects the program's own path as the first element, as in argv, so it is put
        // before the row's arguments.
        const CommandLine result = parseCommandLine(QStringList{"/usr/bin/quorvel"} + arguments);
        QCOMPARE(result.outcome, outcome);
        QCOMPARE(result.typeName, typeName);
        QCOMPARE(result.file, file);
        QVERIFY2(result.text.contains(textHas), qPrintable(result.text));
        // There is text exactly when the program is not to run, and the same condition decides
        // endsAtOnce. Only a usage error gives status 2; Run, Help and Version give 0.
        QCOMPARE(result.text.isEmpty(), outcome == Outcome::Run);
        QCOMPARE(result.endsAtOnce(), outcome != Outcome::Run);
        QCOMPARE(result.exitStatus(), outcome == Outcome::UsageError ? 2 : 0);
    }

    // Qt's own options, such as -platform, have one dash and a long name, and may stand after a
    // file. The rows that expect false hold single letters, double dashes, a lone dash, and an
    // option after "--".
    void applicationOptionsAreLeftToTheApplication_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("may");
        QTest::newRow("platform") << QStringList{"-platform", "offscreen", "x"} << true;
        QTest::newRow("style after the file") << QStringList{"x", "-style=fusion"} << true;
        QTest::newRow("short options") << QStringList{"-h", "-v"} << false;
        QTest::newRow("long options") << QStringList{"--type", "T", "--bogus"} << false;
        QTest::newRow("after the end of options") << QStringList{"--", "-platform"} << false;
        QTest::newRow("a dash alone") << QStringList{"-"} << false;
        QTest::newRow("nothing") << QStringList() << false;
    }
    void applicationOptionsAreLeftToTheApplication() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, may);
        QCOMPARE(mayHoldApplicationOptions(QStringList{"quorvel"} + arguments), may);
    }

    // The program itself: help, version and mistakes are answered without a
    // display and without a window.
    void programAnswersWithoutADisplay_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("outputStarts");
        QTest::addColumn<QByteArray>("errorStarts");
        QTest::newRow("help") << QStringList{"--help"} << 0
                              << QByteArray("Usage: quorvel [options] [FILE]\n") << QByteArray();
        QTest::newRow("version") << QStringList{"-v"} << 0
                                 << QByteArray("quorvel " QUORVEL_TEST_VERSION "\n")
                                 << QByteArray();
        QTest::newRow("unknown option") << QStringList{"--nope", "x.csv"} << 2 << QByteArray()
                                        << QByteArray("quorvel: Unknown option 'nope'.\n");
        QTest::newRow("two files") << QStringList{"a", "b"} << 2 << QByteArray()
                                   << QByteArray("quorvel: one FILE at most, not 2.\n");
    }
    // Covers what the parser tests cannot: that the answer is given before the program tries to
    // open a window, and on which stream it appears.
    void programAnswersWithoutADisplay() {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QByteArray, outputStarts);
        QFETCH(QByteArray, errorStarts);
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // A window would need a display that is not there: the program would abort.
        environment.remove("DISPLAY");
        environment.remove("WAYLAND_DISPLAY");
        // The xcb plugin needs an X server. Forcing it also overrides a platform such as offscreen
        // set for the test run, under which a window would go unnoticed.
        environment.insert("QT_QPA_PLATFORM", "xcb");
        program.setProcessEnvironment(environment);
        program.start(QUORVEL_TEST_PROGRAM, arguments);
        // Also fails when the program does not start, or still runs after 60 seconds, as it would
        // when waiting in an event loop.
        QVERIFY(program.waitForFinished(60000));
        const QByteArray output = program.readAllStandardOutput();
        const QByteArray error = program.readAllStandardError();
        // Checked before the exit code, which means nothing after a crash.
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), status);
        QVERIFY2(output.startsWith(outputStarts), output.constData());
        QVERIFY2(error.startsWith(errorStarts), error.constData());
        // A prefix check cannot show that a stream stayed silent. These two lines do: help and
        // version write to standard output alone, mistakes to standard error alone.
        QCOMPARE(output.isEmpty(), outputStarts.isEmpty());
        QCOMPARE(error.isEmpty(), errorStarts.isEmpty());
    }
};

// The test process gets the application object that suits the linked Qt modules; the changed
// environment applies to the started program only.
QTEST_MAIN(TestCommandLine)
#include "tst_commandline.moc"
