/*
 * Checks a store that keeps file types on disk: a list of names, one per CRLF line, and one INI
 * description per type holding its column count, delimiter, other splitting choices and captions.
 * Tests that touch files create their own TestEnvironment before the first store call, since the
 * store finds its files through the surroundings that object sets up. They then plant files by
 * hand or save through TypeStore, read back through TypeStore, and often compare the raw bytes as
 * well. The raw comparison catches what a round trip hides, such as a default value written out or
 * a file made in the wrong place.
 */
#include "core/types/TypeChoice.h"
#include "core/types/TypeStore.h"
#include "platform/PlatformError.h"
#include "TestEnvironment.h"

#include <cerrno>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

// Qt Test runs the private slots in the order they are declared and calls a slot once for each row
// made by the slot of the same name ending in _data. QFETCH looks a column up by name and type, so
// renaming or retyping one means changing both slots.
class TestTypeStore : public QObject {
    Q_OBJECT
private slots:
    // Blanks and control characters go from both ends, and a run of blanks inside becomes one
    // underscore: two leading blanks, three inner and one trailing around Monthly and Sales give
    // Monthly_Sales. An underscore already present stays, so normalising a name twice changes
    // nothing.
    void normalizesTypeNames_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        QTest::newRow("blanks") << "  Monthly   Sales "
                                << "Monthly_Sales";
        QTest::newRow("unchanged") << "Books_New"
                                   << "Books_New";
        QTest::newRow("control characters trimmed") << "\tSales\r"
                                                    << "Sales";
        // A DEL and then a blank stand in front, so trimming has to go on through a mix of both.
        // Stopping after the DEL would leave a leading blank.
        QTest::newRow("DEL trimmed") << "\x7f Sales\x7f"
                                     << "Sales";
        QTest::newRow("empty") << ""
                               << "";
    }
    void normalizesTypeNames() {
        QFETCH(QString, text);
        QFETCH(QString, name);
        QCOMPARE(NormalizeTypeName(text), name);
    }

    // The base name starts after the last separator of either kind and ends at the first dot, not
    // the last: sales.2008.csv gives sales, not sales.2008. Both kinds of slash count on any
    // platform.
    void extractsBaseNames_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("base");
        QTest::newRow("windows") << "C:\\data\\sales.2008.csv"
                                 << "sales";
        QTest::newRow("no dot") << "C:\\data\\README"
                                << "README";
        QTest::newRow("passwd") << "/etc/passwd"
                                << "passwd";
        QTest::newRow("unix") << "/home/u/books.csv"
                              << "books";
        QTest::newRow("mixed") << "/home/u\\x/books.csv"
                               << "books";
        // The first dot is the first character of the file name, so nothing is left before it. An
        // empty base name is a valid result that callers must expect.
        QTest::newRow("dot file") << "/home/u/.hidden"
                                  << "";
    }
    void extractsBaseNames() {
        QFETCH(QString, path);
        QFETCH(QString, base);
        QCOMPARE(ExtractBaseName(path), base);
    }

    // Descriptions are matched without regard to case, and so are listed names:
    // 'OUI' would otherwise replace the description of a listed 'oui'.
    void duplicateCheckIgnoresCase_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("taken");
        QTest::newRow("listed") << "Sales" << true;
        QTest::newRow("other case") << "sales" << true;
        // The name is normalised before it is compared: a leading blank and two inner ones become
        // Monthly_Sales, which is on the list.
        QTest::newRow("normalised first") << " Monthly  Sales" << true;
        // The list written below holds Books with a blank after it. The match needs the entry's
        // trailing blank ignored as well as the case.
        QTest::newRow("entry with trailing blank") << "BOOKS" << true;
        QTest::newRow("unlisted") << "Other" << false;
        // Whole names are compared, so a listed name that is only the beginning of the asked one
        // does not take it.
        QTest::newRow("a longer name") << "Sales2" << false;
    }
    void duplicateCheckIgnoresCase() {
        QFETCH(QString, name);
        QFETCH(bool, taken);
        TestEnvironment env;
        env.writeTypeList("Sales\r\nBooks \r\nMonthly_Sales\r\n");
        QCOMPARE(IsTypeNameTaken(name), taken);
    }

    // A missing list loads as an empty one and the first append creates the file. Appending does
    // not look for duplicates: Sales added twice is listed twice, so whoever must avoid that asks
    // IsTypeNameTaken first.
    void typeListIsAppendedWhole() {
        TestEnvironment env;
        QCOMPARE(TypeStore::loadTypeList(), QStringList());
        QVERIFY(!IsTypeNameTaken("Sales"));
        TypeStore::appendToTypeList("Sales");
        TypeStore::appendToTypeList("Sales");
        QCOMPARE(TypeStore::loadTypeList(), QStringList({"Sales", "Sales"}));
        QCOMPARE(env.readFile(env.typeListFile()), QByteArray("Sales\r\nSales\r\n"));
    }

    // Where the list is read from and appended to: the configuration folder, or a
    // list in the working directory where there is one.
    void typeListHome_data() {
        QTest::addColumn<QByteArray>("inWorkingDirectory"); // "" = no such file
        QTest::addColumn<QByteArray>("inConfigFolder");
        QTest::addColumn<QStringList>("loaded");
        QTest::addColumn<bool>("workingDirectoryUsed");
        QTest::newRow("neither") << QByteArray() << QByteArray() << QStringList() << false;
        QTest::newRow("configuration folder")
            << QByteArray() << QByteArray("Books\r\n") << QStringList{"Books"} << false;
        QTest::newRow("working directory")
            << QByteArray("Sales\r\n") << QByteArray() << QStringList{"Sales"} << true;
        QTest::newRow("both: the working directory's")
            << QByteArray("Sales\r\n") << QByteArray("Books\r\n") << QStringList{"Sales"} << true;
        // A list file that exists but names nothing is written as one blank line, because an empty
        // byte array in these columns means no file. It loads as one empty name, and its mere
        // presence still puts it ahead of the configuration folder's Books.
        QTest::newRow("empty list in the working directory")
            << QByteArray("\r\n") << QByteArray("Books\r\n") << QStringList{""} << true;
    }
    void typeListHome() {
        QFETCH(QByteArray, inWorkingDirectory);
        QFETCH(QByteArray, inConfigFolder);
        QFETCH(QStringList, loaded);
        QFETCH(bool, workingDirectoryUsed);
        TestEnvironment env;
        if (!inWorkingDirectory.isEmpty())
            env.writeFile("FileTypes.txt", inWorkingDirectory);
        if (!inConfigFolder.isEmpty())
            env.writeTypeList(inConfigFolder);
        QCOMPARE(TypeStore::loadTypeList(), loaded);
        TypeStore::appendToTypeList("New");
        // The list that was read must also be the one appended to. Otherwise a new type would go
        // to one file while the next load reads the other.
        const QString used =
            workingDirectoryUsed ? env.filePath("FileTypes.txt") : env.typeListFile();
        const QString unused =
            workingDirectoryUsed ? env.typeListFile() : env.filePath("FileTypes.txt");
        // The store's path is made absolute before the comparison, so a path relative to the
        // working directory passes too.
        QCOMPARE(QFileInfo(TypeStore::typeListPath()).absoluteFilePath(), used);
        // Appending keeps the earlier bytes and adds one line: with Sales in the working directory
        // the file becomes Sales, New. With neither file present it holds New alone.
        QCOMPARE(env.readFile(used),
                 (workingDirectoryUsed ? inWorkingDirectory : inConfigFolder) + "New\r\n");
        // The list not in use must be untouched. If the working directory's list wins, an existing
        // configuration list keeps its bytes; in the other rows the unused file must not have been
        // created, which the environment's reader reports as <missing>.
        QCOMPARE(env.readFile(unused), workingDirectoryUsed && !inConfigFolder.isEmpty()
                                           ? inConfigFolder
                                           : QByteArray("<missing>"));
    }

    // A launcher starts the program elsewhere: the list in the configuration
    // folder is found from any working directory.
    void typeListFoundFromAnyWorkingDirectory() {
        TestEnvironment env;
        env.writeTypeList("Books\r\nSales\r\n");
        // Changing directory between loads shows that the path is neither relative to the current
        // folder nor fixed by the first load.
        for (const QString& folder : {QString("/"), env.workDir(), QDir::tempPath()}) {
            QVERIFY(QDir::setCurrent(folder));
            if (QFileInfo::exists("FileTypes.txt"))
                continue; // someone's portable list: not this test's concern
            QCOMPARE(TypeStore::loadTypeList(), QStringList({"Books", "Sales"}));
        }
    }

    // Deleting ignores case and trailing blanks, and takes every matching line: of the four
    // entries both "oui " and "OUI" go, leaving Sales and Books in their order. The description is
    // matched the same way, so asking for oui removes the file saved as OUI, while that of Books
    // stays.
    void deletingATypeTakesItOffTheListAndDeletesItsDescription() {
        TestEnvironment env;
        env.writeTypeList("Sales\r\noui \r\nBooks\r\nOUI\r\n");
        env.writeDescription("OUI", "[General]\r\nNumCols=4\r\n");
        env.writeDescription("Books", "[General]\r\nNumCols=2\r\n");
        TypeStore::deleteType("oui");
        QCOMPARE(env.readFile(env.typeListFile()), QByteArray("Sales\r\nBooks\r\n"));
        QVERIFY(!QFile::exists(env.descriptionFile("OUI")));
        QVERIFY(QFile::exists(env.descriptionFile("Books")));
        // A type listed without a description goes from the list all the same.
        TypeStore::deleteType("Sales");
        QCOMPARE(env.readFile(env.typeListFile()), QByteArray("Books\r\n"));
    }

    // Links planted at the list's or a description's name are replaced, and what
    // they point at is left alone.
    void savesNeverWriteThroughALink() {
        TestEnvironment env;
        QTemporaryDir elsewhere;
        const QByteArray theirs("[General]\r\nNumCols=9\r\n");
        // One target stands in for the list and one for a description, both with the same bytes,
        // so any write through either link shows up in the comparison below. Each QFile is closed
        // by its destructor at the end of the pass, which puts the bytes on disk before the store
        // runs.
        for (const QString name : {"list", "ini"}) {
            QFile file(elsewhere.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(theirs) == theirs.size());
        }
        // A link can only be made in a directory that exists, and nothing has been saved yet that
        // would have created it.
        QDir().mkpath(env.descriptionDir());
        QVERIFY(QFile::link(elsewhere.filePath("list"), env.typeListFile()));
        QVERIFY(QFile::link(elsewhere.filePath("ini"), env.descriptionFile("Books")));

        TypeStore::appendToTypeList("Books");
        TypeStore::writeTypeDescription("Books", TypeStore::TypeDescription::of(2, ";"), {});
        QCOMPARE(env.readFile(elsewhere.filePath("list")), theirs);
        QCOMPARE(env.readFile(elsewhere.filePath("ini")), theirs);
        QVERIFY(!QFileInfo(env.typeListFile()).isSymLink());
        QVERIFY(!QFileInfo(env.descriptionFile("Books")).isSymLink());
        // Only the last entry is checked, which leaves open whether lines read through the link
        // are carried into the new list.
        QCOMPARE(TypeStore::loadTypeList().last(), QString("Books"));
        QCOMPARE(TypeStore::readTypeDescription("Books"), TypeStore::TypeDescription::of(2, ";"));
    }

    void descriptionsRoundTrip() {
        TestEnvironment env;
        // Captions are held by position, and an entry left null counts as not given. Reading
        // returns as many captions as asked for and puts "?" where none is stored: with the first
        // and third set, four columns give Author, ?, ISBN, ?.
        std::array<QString, 27> captions;
        captions[0] = "Author";
        captions[2] = "ISBN";
        TypeStore::writeTypeDescription("Books", TypeStore::TypeDescription::of(4, ""), captions);
        QVERIFY(QFile::exists(env.descriptionFile("Books")));
        const auto d = TypeStore::readTypeDescription("Books");
        QCOMPARE(d.numberOfColumns, 4);
        QCOMPARE(d.delimiter, QString()); // an empty delimiter stays empty
        QCOMPARE(TypeStore::readCaptions("Books", 4), QStringList({"Author", "?", "ISBN", "?"}));
        // Writing again erases the captions of the earlier description.
        captions = {};
        // The second save has one column, but three captions are read back on purpose: an ISBN
        // left over from the first save would show up in third place.
        captions[0] = "Only";
        TypeStore::writeTypeDescription("Books", TypeStore::TypeDescription::of(1, ";"), captions);
        QCOMPARE(TypeStore::readCaptions("Books", 3), QStringList({"Only", "?", "?"}));
    }

    // A count in a damaged description is bounded: the type and its captions are
    // read at once.
    void hugeColumnCountIsBounded() {
        TestEnvironment env;
        env.writeTypeList("Big\r\n");
        // The count is the largest 32-bit signed integer, so a list of captions built to that size
        // would exhaust memory or take very long. Both the count and the caption list must stop at
        // kMostColumns. Caption keys count from one, so ElCaption2 lands at index 1.
        env.writeDescription("Big", "[General]\r\nNumCols=2147483647\r\n[ColNames]\r\n"
                                    "ElCaption2=Second\r\n");
        const QString data = env.writeFile("big.csv", "a,b\r\n");
        const TypeChoice::Choice choice = TypeChoice::chooseType({"Big"}, data, "Big");
        QCOMPARE(choice.type.numberOfColumns, TypeStore::kMostColumns);
        QCOMPARE(choice.captions.size(), TypeStore::kMostColumns);
        QCOMPARE(choice.captions[1], QString("Second"));
    }

    // A name as long as a file name may be is saved; a longer one fails with
    // the system's reason.
    void longNamesSaveOrSayWhy_data() {
        // Common file systems allow 255 bytes in a file name, and ".ini" takes four: 251 just
        // fits, 252 makes 256 and fails. At 240 the description's own name has 244 bytes, but a
        // temporary with a leading dot and a ".quorvel-save-" suffix of 20 characters would need
        // 265, so the save must not depend on such a name.
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("saved");
        QTest::newRow("longer than a temporary's name could hold") << 240 << true;
        QTest::newRow("the longest") << 251 << true;
        QTest::newRow("too long") << 252 << false;
    }
    void longNamesSaveOrSayWhy() {
        QFETCH(int, length);
        QFETCH(bool, saved);
        TestEnvironment env;
        // The letter takes one byte in UTF-8, so the length in characters is also the length in
        // bytes that the file system counts.
        const QString name(length, 'n');
        // Stays empty when the save succeeds. In the rows that must save it is compared first, so
        // a failure prints the system's reason instead of just a wrong description.
        QString error;
        try {
            TypeStore::writeTypeDescription(name, TypeStore::TypeDescription::of(2, ";"), {});
        } catch (const PlatformError& e) {
            error = e.message();
        }
        if (saved) {
            QCOMPARE(error, QString());
            QCOMPARE(TypeStore::readTypeDescription(name), TypeStore::TypeDescription::of(2, ";"));
        } else {
            QCOMPARE(error, "Unable to write to " + env.descriptionFile(name) + ". " +
                                systemReason(ENAMETOOLONG));
        }
        // Counts what is left in the directory: the description alone after a save, nothing after
        // a failure. Hidden files are included because the store's temporaries start with a dot
        // and would otherwise be missed.
        QCOMPARE(QDir(env.descriptionDir()).entryList(QDir::Files | QDir::Hidden).size(),
                 saved ? 1 : 0);
    }

    void splittingChoicesRoundTrip_data() {
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<bool>("quoted");
        QTest::addColumn<bool>("headerLine");
        QTest::addColumn<QString>("commentPrefix");
        QTest::addColumn<bool>("blankLinesAreRecords");
        QTest::addColumn<int>("decimal");        // a DecimalSeparator
        QTest::addColumn<int>("thousands");      // a ThousandsSeparator
        QTest::addColumn<QByteArray>("quoting"); // the quote and the escape; empty: the default
        QTest::newRow("tab") << "\t" << false << true << "#" << true << 0 << 0 << QByteArray();
        // A blank as the delimiter is the hard case for an INI file, where blanks around a value
        // are usually dropped. The row of the quote itself does the same for a delimiter that
        // could be taken for the value's own quoting, and for a comment prefix with a leading
        // blank.
        QTest::newRow("space") << " " << false << false << "" << false << 1 << 0 << QByteArray();
        QTest::newRow("quoted comma")
            << "," << true << true << "" << true << 0 << 2 << QByteArray();
        QTest::newRow("a quote itself")
            << "\"" << false << false << " ;" << false << 1 << 1 << QByteArray();
        QTest::newRow("semicolon, spaces in numbers")
            << ";" << false << true << "" << true << 1 << 3 << QByteArray();
        QTest::newRow("apostrophes in numbers")
            << "|" << false << false << "" << true << 0 << 4 << QByteArray();
        QTest::newRow("single quotes")
            << ";" << true << false << "" << true << 0 << 0 << QByteArray("'");
        QTest::newRow("single quotes, backslash")
            << "\t" << true << true << "" << true << 0 << 0 << QByteArray("'\\");
        QTest::newRow("double quotes, backslash")
            << "," << true << false << "#" << true << 1 << 0 << QByteArray("\"\\");
        QTest::newRow("nothing") << "" << false << false << "" << true << 0 << 0 << QByteArray();
    }
    void splittingChoicesRoundTrip() {
        QFETCH(QString, delimiter);
        QFETCH(bool, quoted);
        QFETCH(bool, headerLine);
        QFETCH(QString, commentPrefix);
        QFETCH(bool, blankLinesAreRecords);
        QFETCH(int, decimal);
        QFETCH(int, thousands);
        QFETCH(QByteArray, quoting);
        TestEnvironment env;
        TypeStore::TypeDescription written = TypeStore::TypeDescription::of(3, delimiter);
        written.quoted = quoted;
        // The first byte is the quote and the second the escape. A single byte means there is no
        // separate escape, which the description holds as '\0': "'" gives {', \0}, and "'\" gives
        // {', \}. An empty column keeps what of() set.
        if (!quoting.isEmpty())
            written.quoting = {quoting.at(0), quoting.size() > 1 ? quoting.at(1) : '\0'};
        written.headerLine = headerLine;
        written.commentPrefix = commentPrefix;
        written.blankLinesAreRecords = blankLinesAreRecords;
        written.numbers = {DecimalSeparator(decimal), ThousandsSeparator(thousands)};
        TypeStore::writeTypeDescription("T", written, {});
        QCOMPARE(TypeStore::readTypeDescription("T"), written);
        // Choices turned off again leave no key behind.
        TypeStore::writeTypeDescription("T", TypeStore::TypeDescription::of(3, ","), {});
        QCOMPARE(TypeStore::readTypeDescription("T"), TypeStore::TypeDescription::of(3, ","));
        // Looks at the raw file because a key still present with its default value would read back
        // as equal and go unnoticed.
        const QByteArray stored = env.readFile(env.descriptionFile("T"));
        for (const char* key : {"Quoted", "QuoteChar", "Escape", "SkipBlankLines",
                                "DecimalSeparator", "ThousandsSeparator"})
            QVERIFY2(!stored.contains(key), key);
    }

    // The newer keys as a hand writes them: words in any case; a description
    // without them, or with a word not known, keeps blank lines as records and
    // reads numbers with a decimal point alone, as before types had the keys.
    void numberAndBlankLineKeys_data() {
        QTest::addColumn<QByteArray>("general");
        QTest::addColumn<bool>("blankLinesAreRecords");
        QTest::addColumn<int>("decimal");
        QTest::addColumn<int>("thousands");
        QTest::newRow("without the keys") << QByteArray() << true << 0 << 0;
        // The key and the field have opposite senses: SkipBlankLines=1 reads as
        // blankLinesAreRecords false. The words comma and point each become 1 here, but in two
        // different enumerations.
        QTest::newRow("all three") << QByteArray("SkipBlankLines=1\r\nDecimalSeparator=comma\r\n"
                                                 "ThousandsSeparator=point\r\n")
                                   << false << 1 << 1;
        QTest::newRow("other case") << QByteArray("DecimalSeparator=Comma\r\n"
                                                  "ThousandsSeparator=SPACE\r\n")
                                    << true << 1 << 3;
        // The separators are named by words, so the character "," itself is not accepted, nor is
        // "dot" in place of "point". Each unknown value falls back to 0 by itself and the rest of
        // the description is still read.
        QTest::newRow("words not known") << QByteArray("SkipBlankLines=0\r\nDecimalSeparator=,\r\n"
                                                       "ThousandsSeparator=dot\r\n")
                                         << true << 0 << 0;
    }
    void numberAndBlankLineKeys() {
        QFETCH(QByteArray, general);
        QFETCH(bool, blankLinesAreRecords);
        QFETCH(int, decimal);
        QFETCH(int, thousands);
        TestEnvironment env;
        // The row's keys can simply be appended because [General] is the last section in the text.
        // Adding another section before them would move them out of it.
        env.writeDescription("Old", "[General]\r\nNumCols=2\r\nDelimiter=;\r\n" + general);
        TypeStore::TypeDescription expected = TypeStore::TypeDescription::of(2, ";");
        expected.blankLinesAreRecords = blankLinesAreRecords;
        expected.numbers = {DecimalSeparator(decimal), ThousandsSeparator(thousands)};
        QCOMPARE(TypeStore::readTypeDescription("Old"), expected);
    }

    // The lines left out at either end and the header's lines: read as a hand
    // writes them, and written back only where they are not the default, so
    // that a description without them keeps its keys as they were.
    void lineKeys_data() {
        QTest::addColumn<QByteArray>("general");
        QTest::addColumn<int>("skipLines");
        QTest::addColumn<bool>("headerLine");
        QTest::addColumn<int>("headerLines");
        QTest::addColumn<int>("footerLines");
        QTest::addColumn<QStringList>("written");
        QTest::newRow("without the keys") << QByteArray() << 0 << false << 1 << 0 << QStringList{};
        QTest::newRow("a header line as before")
            << QByteArray("HeaderLine=1\r\n") << 0 << true << 1 << 0 << QStringList{"HeaderLine"};
        // HeaderLines=3 turns the header on without a HeaderLine key. Writing back then stores
        // both keys, which is why the expected list has four names for three keys read.
        QTest::newRow("all three")
            << QByteArray("SkipLines=2\r\nHeaderLines=3\r\nFooterLines=1\r\n") << 2 << true << 3
            << 1 << QStringList{"SkipLines", "HeaderLine", "HeaderLines", "FooterLines"};
        // A count of zero overrides HeaderLine=1: the header is off and headerLines returns to its
        // default of 1. Nothing differs from the defaults any more, so no key is written back.
        QTest::newRow("no header lines") << QByteArray("HeaderLine=1\r\nHeaderLines=0\r\n") << 0
                                         << false << 1 << 0 << QStringList{};
        // Negative counts are read as 0, so later code can use them as numbers of lines without
        // checking the sign.
        QTest::newRow("fewer than none") << QByteArray("SkipLines=-3\r\nFooterLines=-1\r\n") << 0
                                         << false << 1 << 0 << QStringList{};
    }
    void lineKeys() {
        QFETCH(QByteArray, general);
        QFETCH(int, skipLines);
        QFETCH(bool, headerLine);
        QFETCH(int, headerLines);
        QFETCH(int, footerLines);
        QFETCH(QStringList, written);
        TestEnvironment env;
        env.writeDescription("Old", "[General]\r\nNumCols=2\r\nDelimiter=;\r\n" + general);
        TypeStore::TypeDescription expected = TypeStore::TypeDescription::of(2, ";");
        expected.skipLines = skipLines;
        expected.headerLine = headerLine;
        expected.headerLines = headerLines;
        expected.footerLines = footerLines;
        const TypeStore::TypeDescription read = TypeStore::readTypeDescription("Old");
        QCOMPARE(read, expected);
        TypeStore::writeTypeDescription("Old", read, {});
        QCOMPARE(TypeStore::readTypeDescription("Old"), expected);
        const QByteArray stored = env.readFile(env.descriptionFile("Old"));
        // The equals sign belongs to the search text: HeaderLine alone would also be found inside
        // HeaderLines. It is chopped off again to compare with the names in the row.
        for (const char* key : {"SkipLines=", "HeaderLine=", "HeaderLines=", "FooterLines="}) {
            const QString name = QString(key).chopped(1);
            QVERIFY2(stored.contains(key) == written.contains(name), key);
        }
    }

    // The quote character and the escape as a hand writes them: a value the
    // reader does not know is the default (a double quote, doubled), and the
    // default is never written, so that older descriptions keep their keys.
    void quoteKeys_data() {
        QTest::addColumn<QByteArray>("general");
        QTest::addColumn<QByteArray>("quoting"); // the quote, and the escape if any
        QTest::addColumn<QStringList>("written");
        QTest::newRow("without the keys") << QByteArray() << QByteArray("\"") << QStringList{};
        QTest::newRow("single quote")
            << QByteArray("QuoteChar='\r\n") << QByteArray("'") << QStringList{"QuoteChar"};
        QTest::newRow("backslash")
            << QByteArray("Escape=\\\r\n") << QByteArray("\"\\") << QStringList{"Escape"};
        QTest::newRow("both") << QByteArray("QuoteChar='\r\nEscape=\\\r\n") << QByteArray("'\\")
                              << QStringList{"QuoteChar", "Escape"};
        // An escape equal to the quote character is the doubled quote, which is the default, so it
        // reads as no separate escape and neither key is written back.
        QTest::newRow("the defaults written out")
            << QByteArray("QuoteChar=\"\r\nEscape=\"\r\n") << QByteArray("\"") << QStringList{};
        // Both keys take a single character. Two single quotes and the word backslash are
        // therefore unknown, and each falls back to its default.
        QTest::newRow("values not known") << QByteArray("QuoteChar=''\r\nEscape=backslash\r\n")
                                          << QByteArray("\"") << QStringList{};
    }
    void quoteKeys() {
        QFETCH(QByteArray, general);
        QFETCH(QByteArray, quoting);
        QFETCH(QStringList, written);
        TestEnvironment env;
        env.writeDescription("Old", "[General]\r\nNumCols=2\r\nQuoted=1\r\n" + general);
        TypeStore::TypeDescription expected = TypeStore::TypeDescription::of(2, ",");
        // The text above has no Delimiter key, so the comma expected here is the reader's default.
        expected.quoted = true;
        expected.quoting = {quoting.at(0), quoting.size() > 1 ? quoting.at(1) : '\0'};
        const TypeStore::TypeDescription read = TypeStore::readTypeDescription("Old");
        QCOMPARE(read, expected);
        TypeStore::writeTypeDescription("Old", read, {});
        QCOMPARE(TypeStore::readTypeDescription("Old"), expected);
        const QByteArray stored = env.readFile(env.descriptionFile("Old"));
        for (const char* key : {"QuoteChar=", "Escape="}) {
            const QString name = QString(key).chopped(1);
            QVERIFY2(stored.contains(key) == written.contains(name), key);
        }
    }

    // What is written always reads back: a value with a NUL, which would cut the
    // file short, is refused and the description stays as it was.
    void valuesWithANulAreRefused_data() {
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<QString>("caption");
        // Built from a QChar because a string literal converted to QString ends at its first NUL
        // and would give an empty string.
        const QString nul(QChar(0));
        QTest::newRow("delimiter") << nul << "Name";
        QTest::newRow("caption") << ";"
                                 << "Na" + nul + "me";
    }
    void valuesWithANulAreRefused() {
        QFETCH(QString, delimiter);
        QFETCH(QString, caption);
        TestEnvironment env;
        std::array<QString, 27> captions;
        captions[0] = "Old";
        TypeStore::writeTypeDescription("T", TypeStore::TypeDescription::of(2, "|"), captions);
        // The refused save differs from the stored one in its column count and first caption as
        // well. Had any part of it been written before the NUL was found, the two reads below
        // would show three columns or New instead of Old.
        captions[0] = "New";
        captions[1] = caption;
        QVERIFY_THROWS_EXCEPTION(PlatformError,
                                 TypeStore::writeTypeDescription(
                                     "T", TypeStore::TypeDescription::of(3, delimiter), captions));
        QCOMPARE(TypeStore::readTypeDescription("T"), TypeStore::TypeDescription::of(2, "|"));
        QCOMPARE(TypeStore::readCaptions("T", 2), QStringList({"Old", "?"}));
    }

    // Values are stored on one line, a line break as a blank; such a blank at
    // either end is kept like any other.
    void lineBreaksReadBackAsBlanks_data() {
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<QString>("commentPrefix");
        QTest::addColumn<QString>("delimiterBack");
        QTest::addColumn<QString>("commentPrefixBack");
        // The carriage return becomes a delimiter of one blank, which must survive. A hand-written
        // value of blanks alone reads as empty, so the store has to write its own blanks in a form
        // that the reader can tell apart.
        QTest::newRow("CR alone") << "\r"
                                  << "#\n"
                                  << " "
                                  << "# ";
        // CR and LF are replaced one by one, not as a pair, so "a\r\nb" comes back with two blanks
        // between the letters.
        QTest::newRow("inside") << "a\r\nb"
                                << "\n;"
                                << "a  b"
                                << " ;";
    }
    void lineBreaksReadBackAsBlanks() {
        QFETCH(QString, delimiter);
        QFETCH(QString, commentPrefix);
        QFETCH(QString, delimiterBack);
        QFETCH(QString, commentPrefixBack);
        TestEnvironment env;
        TypeStore::TypeDescription written = TypeStore::TypeDescription::of(2, delimiter);
        written.commentPrefix = commentPrefix;
        TypeStore::writeTypeDescription("T", written, {});
        const TypeStore::TypeDescription back = TypeStore::readTypeDescription("T");
        QCOMPARE(back.delimiter, delimiterBack);
        QCOMPARE(back.commentPrefix, commentPrefixBack);
    }

    void handWrittenTabDelimiterIsKept_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("delimiter");
        // A tab counts as white space, so trimming the value in the usual way would turn a
        // tab-separated type into one without a delimiter. Only the blanks around the equals sign
        // may be dropped, as the next row shows.
        QTest::newRow("bare tab") << QByteArray("Delimiter=\t") << "\t";
        QTest::newRow("tab after blank") << QByteArray("Delimiter = \t") << "\t";
        QTest::newRow("blanks only") << QByteArray("Delimiter=  ") << "";
        QTest::newRow("old comma") << QByteArray("Delimiter=,") << ",";
    }
    void handWrittenTabDelimiterIsKept() {
        QFETCH(QByteArray, line);
        QFETCH(QString, delimiter);
        TestEnvironment env;
        env.writeDescription("T", "[General]\r\nNumCols=2\r\n" + line + "\r\n");
        QCOMPARE(TypeStore::readTypeDescription("T").delimiter, delimiter);
    }

    void descriptionNamesIgnoreAsciiCase() {
        TestEnvironment env;
        // Sales and SALES must be two separate files for this test, which needs a file system that
        // tells case apart.
        env.writeDescription("books", "[General]\r\nDelimiter=;\r\n");
        env.writeDescription("Sales", "[General]\r\nDelimiter=|\r\n");
        env.writeDescription("SALES", "[General]\r\nDelimiter=!\r\n");
        // The marker sets a data file with no description apart from one whose description has an
        // empty delimiter.
        const auto delimiterFor = [](const QString& path) {
            return TypeStore::descriptionForDataFile(path)
                .value_or(TypeStore::TypeDescription::of(0, "<none>"))
                .delimiter;
        };
        // No Books.ini exists, so the search falls back to books.ini. The exact name is preferred
        // where there is one, which keeps Sales and SALES apart below.
        QCOMPARE(delimiterFor("/d/Books.csv"), QString(";"));
        QCOMPARE(delimiterFor("/d/SALES.csv"), QString("!")); // exact wins
        QCOMPARE(delimiterFor("/d/Sales.csv"), QString("|"));
        QCOMPARE(delimiterFor("/d/other.csv"), QString("<none>"));
        // The base name before the first dot is empty, and an empty name finds no description.
        QCOMPARE(delimiterFor("/d/.csv"), QString("<none>"));
        // Saving follows the same matching as reading: BOOKS goes into the existing books.ini. A
        // second file differing only in case would make later lookups depend on which of them is
        // found.
        TypeStore::writeTypeDescription("BOOKS", TypeStore::TypeDescription::of(2, ","), {});
        QCOMPARE(QDir(env.descriptionDir()).entryList({"*.ini"}, QDir::Files, QDir::Name),
                 QStringList({"SALES.ini", "Sales.ini", "books.ini"}));
    }

    void namesThatLeaveTheDirectoryAreNeverUsed_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("parent") << "..";
        QTest::newRow("dot") << ".";
        QTest::newRow("slash") << "../escape";
        QTest::newRow("backslash") << "a\\b";
        // The name starts as a QString so that the NUL is joined to it as a character and does not
        // end the text.
        QTest::newRow("nul") << QString("a") + QChar(0) + "b";
    }
    void namesThatLeaveTheDirectoryAreNeverUsed() {
        QFETCH(QString, name);
        TestEnvironment env;
        env.writeFile("escape.ini", "[General]\r\nNumCols=9\r\n");
        QDir().mkpath(env.descriptionDir());
        // An empty path is how the store reports a name it will not use. Reading such a name gives
        // the default description with 5 columns, where the planted file has 9, while writing it
        // throws, so a save cannot be lost silently.
        QCOMPARE(TypeStore::descriptionPath(name), QString());
        QCOMPARE(TypeStore::readTypeDescription(name).numberOfColumns, 5);
        QVERIFY_THROWS_EXCEPTION(
            PlatformError,
            TypeStore::writeTypeDescription(name, TypeStore::TypeDescription::of(1, ","), {}));
        // The planted file must still be the only one in the working directory, so the refused
        // write left nothing there.
        QCOMPARE(QDir(env.workDir()).entryList(QDir::Files), QStringList({"escape.ini"}));
    }

    // Names that mean something else to a path (":" starts a resource name) still
    // name files in the description directory and nowhere else.
    void namesAreFilesInTheDescriptionDirectory_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("otherCase");
        // Qt takes a path starting with a colon as one into the program's built-in resources. The
        // name must therefore be joined to the description directory before Qt sees it as a path.
        // Names without letters have no other case and repeat themselves in the second column.
        QTest::newRow("resource prefix") << ":x"
                                         << ":X";
        QTest::newRow("resource root") << ":"
                                       << ":";
        QTest::newRow("two colons") << "::icons"
                                    << "::ICONS";
        QTest::newRow("home sign") << "~"
                                   << "~";
        QTest::newRow("dots and blanks") << "...  "
                                         << "...  ";
    }
    void namesAreFilesInTheDescriptionDirectory() {
        QFETCH(QString, name);
        QFETCH(QString, otherCase);
        TestEnvironment env;
        QCOMPARE(TypeStore::descriptionPath(name), env.descriptionFile(name));
        env.writeDescription(name, "[General]\r\nNumCols=9\r\n");
        QCOMPARE(TypeStore::readTypeDescription(name).numberOfColumns, 9);
        // The search that ignores case has to cope with these names too, not only the direct
        // lookup of the exact file.
        QCOMPARE(TypeStore::readTypeDescription(otherCase).numberOfColumns, 9);
        TypeStore::writeTypeDescription(name, TypeStore::TypeDescription::of(4, ";"), {});
        QCOMPARE(TypeStore::readTypeDescription(name), TypeStore::TypeDescription::of(4, ";"));
        // Reading the file by its expected path proves that the save replaced the planted 9
        // columns there, and did not make another file that the store alone would find.
        QVERIFY(env.readFile(env.descriptionFile(name)).contains("NumCols=4"));
        // Directories and hidden entries are listed as well, so a stray folder, or a file named
        // "~" or ":x", would be noticed.
        QCOMPARE(
            QDir(env.workDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList());
    }
};

// No test here opens a window, so a core application is enough and the program runs without a
// display. The moc output is included after the class because Q_OBJECT is used in a source file
// and not in a header.
QTEST_GUILESS_MAIN(TestTypeStore)
#include "tst_typestore.moc"
