// quorvel --export run as a user runs it, without a display: the rows the window
// would show, filtered and sorted, in each format, to a file or the standard
// output; and its exit statuses and messages.

#include "TestEnvironment.h"

#include <QDir>
#include <QProcess>
#include <QTest>

namespace {

// A type with quotes and a header line; its second caption is left to the
// header.
const QByteArray kBooks = "title;year;price\r\n"
                          "\"Dune; part 1\";1965;9.5\r\n"
                          "Emma;1815;\"3\"\r\n"
                          "Zoë;2001;12\r\n"
                          "\"He said \"\"no\"\"\";1999;7\r\n";

// The status stays -1 when the program did not end normally, so it cannot pass for any of the exit
// statuses 0, 1 and 2 that the tests expect.
struct Run {
    int status = -1;
    QByteArray output;
    QByteArray error;
};

// Runs the program once and waits for it. The arguments go over as a list, so no shell touches
// characters such as "(" or "^", and relative file names are resolved in the current directory,
// which the program inherits.
Run quorvel(const QStringList& arguments) {
    QProcess program;
    // A copy of the test's own environment is changed, so the program keeps everything else it
    // needs to start and the test itself is not affected.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    environment.insert("QT_QPA_PLATFORM", "xcb"); // a window would abort
    program.setProcessEnvironment(environment);
    program.start(QUORVEL_TEST_PROGRAM, arguments);
    Run run;
    // A run that takes longer than a minute or crashes gives the untouched Run. If the program is
    // still going, the destructor of QProcess kills it.
    if (!program.waitForFinished(60000) || program.exitStatus() != QProcess::NormalExit)
        return run;
    run.status = program.exitCode();
    run.output = program.readAllStandardOutput();
    run.error = program.readAllStandardError();
    return run;
}

// The type says Title and Price where the file says title and price, so the exported captions
// "Title,year,Price" show that the type's captions win and the header fills in only the missing
// one.
void writeBooksType(const TestEnvironment& env) {
    env.writeTypeList("Books\r\n");
    env.writeDescription("Books", "[General]\r\nNumCols=3\r\nDelimiter=;\r\nQuoted=1\r\n"
                                  "HeaderLine=1\r\n[ColNames]\r\nElCaption1=Title\r\n"
                                  "ElCaption3=Price\r\n");
}

} // namespace

// Each test sets up files in its own TestEnvironment, runs the program as a separate process and
// compares exact bytes, so quoting, line ends and row order are all checked at once.
class TestExportCommand : public QObject {
    Q_OBJECT
private slots:
    void writesTheRowsAsShown_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QByteArray>("expected");
        // Quotes follow the output format and not the input: "Dune; part 1" needs none once the
        // comma separates, while the title with quotes inside keeps them, doubled.
        QTest::newRow("csv, every row") << QStringList{}
                                        << QByteArray("Title,year,Price\n"
                                                      "Dune; part 1,1965,9.5\n"
                                                      "Emma,1815,3\n"
                                                      "Zoë,2001,12\n"
                                                      "\"He said \"\"no\"\"\",1999,7\n");
        // "Year" finds the column captioned "year", so the case of a column name does not matter.
        QTest::newRow("tsv sorted by a number, highest first")
            << QStringList{"--format", "tsv", "--sort", "Year:desc"}
            << QByteArray("Title\tyear\tPrice\n"
                          "Zoë\t2001\t12\n"
                          "\"He said \"\"no\"\"\"\t1999\t7\n"
                          "Dune; part 1\t1965\t9.5\n"
                          "Emma\t1815\t3\n");
        // "1=a" looks for an a in the first column only, which drops Zoë. The rest are ordered by
        // price, 3, 7, 9.5, and the Dune title is quoted again because it holds the type's
        // delimiter.
        QTest::newRow("the type's own format, filtered in one column, sorted by number")
            << QStringList{"--format", "type", "--filter", "1=a", "--sort", "3", "--no-captions"}
            << QByteArray("Emma;1815;3\n"
                          "\"He said \"\"no\"\"\";1999;7\n"
                          "\"Dune; part 1\";1965;9.5\n");
        // The pattern is matched against the value and not the raw record, which begins with a
        // quote: ^[DZ] still finds Dune. The record itself is then written with its quotes as they
        // were in the file.
        QTest::newRow("original records, a pattern that must match case")
            << QStringList{"--format", "original",     "--filter",     "^[DZ]",
                           "--regex",  "--match-case", "--no-captions"}
            << QByteArray("\"Dune; part 1\";1965;9.5\nZoë;2001;12\n");
        // No column is called x, so the whole "x=y" is the text to find. It matches no row, and
        // the result is the captions alone, with no error.
        QTest::newRow("a filter text with an equals sign that names no column")
            << QStringList{"--filter", "x=y"} << QByteArray("Title,year,Price\n");
    }
    void writesTheRowsAsShown() {
        QFETCH(QStringList, options);
        QFETCH(QByteArray, expected);
        TestEnvironment env;
        writeBooksType(env);
        env.writeFile("Books.csv", kBooks);
        // To a file, and the same to the standard output.
        const Run toFile =
            quorvel(QStringList{"--export", "out.txt"} + options + QStringList{"Books.csv"});
        // The error output is compared first, so that a failed run shows its message and not just
        // a wrong status.
        QCOMPARE(toFile.error, QByteArray());
        QCOMPARE(toFile.status, 0);
        // With a file as the target nothing may appear on the standard output.
        QCOMPARE(toFile.output, QByteArray());
        QCOMPARE(env.readFile("out.txt"), expected);
        const Run toOutput =
            quorvel(QStringList{"--export", "-"} + options + QStringList{"Books.csv"});
        QCOMPARE(toOutput.status, 0);
        QCOMPARE(toOutput.output, expected);
    }

    // Without a listed type the file is guessed, as the window guesses it.
    void guessesAFileWithoutAType() {
        TestEnvironment env;
        env.writeFile("people.csv", "name,age\nAnn,31\nBob,7\n");
        // As text "31" would come before "7"; Bob's 7 ahead of Ann's 31 shows that the guessed
        // column is sorted by number.
        const Run run = quorvel({"--export", "-", "--sort", "age", "people.csv"});
        QCOMPARE(run.status, 0);
        QCOMPARE(run.output, QByteArray("name,age\nBob,7\nAnn,31\n"));
    }

    // --sort given again orders the rows the keys before leave equal.
    void sortsByEveryKeyGiven() {
        TestEnvironment env;
        env.writeFile("scores.csv", "name,team,score\nAnn,b,3\nBob,a,3\nCy,b,10\nDi,a,1\n");
        // Team a gives Bob 3 and Di 1, team b gives Cy 10 and Ann 3. Sorted as text, 3 would come
        // before 10 in descending order and Ann would lead team b.
        const Run run = quorvel(
            {"--export", "-", "--sort", "team", "--sort", "score:desc", "scores.csv"});
        QCOMPARE(run.error, QByteArray());
        QCOMPARE(run.status, 0);
        QCOMPARE(run.output, QByteArray("name,team,score\nBob,a,3\nDi,a,1\nCy,b,10\nAnn,b,3\n"));
    }

    // The type's number format sorts the rows, and blank lines it leaves out are
    // no rows, as in the window.
    void sortsNumbersAsTheTypeWritesThem() {
        TestEnvironment env;
        env.writeTypeList("Prices\r\n");
        // With the comma as decimal mark the order is 1,5 then 2,25 then 10,75; read as text,
        // 10,75 would come before 2,25.
        env.writeDescription("Prices", "[General]\r\nNumCols=2\r\nDelimiter=;\r\n"
                                       "DecimalSeparator=comma\r\nSkipBlankLines=1\r\n");
        // Both kinds of line end are mixed, with a blank line of each, and the output must have
        // neither the blank lines nor the CRLF.
        env.writeFile("Prices.csv", "nuts;1,5\r\n\r\nfigs;10,75\n\nrice;2,25\n");
        const Run run = quorvel(
            {"--export", "-", "--format", "type", "--sort", "2", "--no-captions", "Prices.csv"});
        QCOMPARE(run.status, 0);
        QCOMPARE(run.output, QByteArray("nuts;1,5\nrice;2,25\nfigs;10,75\n"));
    }

    // Status 2 stands for arguments that cannot be used, and 1 for files that cannot be read or
    // written. errorHas is only a part of the message.
    void failuresSayWhy_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("errorHas");
        QTest::newRow("no such type")
            << QStringList{"--export", "o.csv", "--type", "Films", "Books.csv"} << 2
            << "no file type named \"Films\"";
        QTest::newRow("no such column")
            << QStringList{"--export", "o.csv", "--sort", "colour", "Books.csv"} << 2
            << "--sort: no column \"colour\"";
        QTest::newRow("a pattern that is not one")
            << QStringList{"--export", "o.csv", "--filter", "(", "--regex", "Books.csv"} << 2
            << "--filter: ";
        QTest::newRow("an unknown format")
            << QStringList{"--export", "o.csv", "--format", "xml", "Books.csv"} << 2
            << "--format is";
        QTest::newRow("an export option alone")
            << QStringList{"--sort", "1", "Books.csv"} << 2 << "--sort goes with --export";
        QTest::newRow("no file to read")
            << QStringList{"--export", "o.csv"} << 2 << "needs the FILE";
        QTest::newRow("a file that is not there")
            << QStringList{"--export", "o.csv", "Missing.csv"} << 1 << "Missing.csv";
        QTest::newRow("a folder that is not there")
            << QStringList{"--export", "nowhere/o.csv", "Books.csv"} << 1 << "nowhere/o.csv";
        // The target is spelled "./Books.csv" and the source "Books.csv", so comparing the two
        // arguments as text would not notice that they are one file.
        QTest::newRow("over the file read")
            << QStringList{"--export", "./Books.csv", "Books.csv"} << 1 << "Will not write over";
    }
    void failuresSayWhy() {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, errorHas);
        TestEnvironment env;
        writeBooksType(env);
        env.writeFile("Books.csv", kBooks);
        const Run run = quorvel(arguments);
        QCOMPARE(run.status, status);
        QVERIFY2(QString::fromLocal8Bit(run.error).contains(errorHas), run.error.constData());
        // Every message must begin with the program's name, whichever way the run fails.
        QVERIFY2(run.error.startsWith("quorvel: "), run.error.constData());
        QCOMPARE(run.output, QByteArray());
        // Nothing written, and the file read as it was.
        QCOMPARE(env.readFile("o.csv"), QByteArray("<missing>"));
        // This matters most for the row that exports over its own source, where the refusal must
        // come before the file is opened for writing.
        QCOMPARE(env.readFile("Books.csv"), kBooks);
        // Hidden files are counted too, so a temporary file left behind by a failed export would
        // make this more than one.
        QCOMPARE(QDir(env.workDir()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }
};

// The test opens no window itself, so it runs with a QCoreApplication and needs no display either.
QTEST_GUILESS_MAIN(TestExportCommand)
#include "tst_exportcommand.moc"
