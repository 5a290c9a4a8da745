/*
 * Checks how the layout of a delimited text is guessed from its contents: delimiter, quoting,
 * column count, comment prefix, header lines, captions, lines to skip and decimal mark. Most cases
 * hand a small text to guessFromText and compare the fields of the description it returns; many
 * come in near pairs, where one small change turns a header into data or a delimiter into a
 * decimal comma. The remaining tests go through guessFromFile, for what only a file brings:
 * sampling, UTF-16, read errors and files installed on the machine.
 */
#include "core/types/TypeGuess.h"
#include "platform/PlatformError.h"
#include "TestEnvironment.h"

#include <QFile>
#include <QStringDecoder>
#include <QTest>

using TypeGuess::Guess;

namespace {

// Small texts shaped like delimited files that ship with Debian.
const QByteArray kOuiLike =
    "Registry,Assignment,Organization Name,Organization Address\r\n"
    "MA-L,F4BD9E,\"Cisco Systems, Inc\",80 West Tasman Drive San Jose CA US 94568 \r\n"
    "MA-L,002272,American Micro-Fuel Device Corp.,2181 Buchanan Loop Ferndale WA US 98248 \r\n"
    "MA-L,00D0EF,IGT,9295 PROTOTYPE DRIVE RENO NV US 89511 \r\n"
    "MA-L,086195,\"Rockwell Automation\",\"1 Allen-Bradley Dr.\nMayfield Heights OH US 44124\"\r\n"
    "MA-L,000B82,\"Grandstream Networks, Inc.\",\"126 Brookline Ave, 3rd Floor Boston MA US "
    "02215 \"\r\n";

// Records have three or four fields, so the width comes from the longest. Commas occur in the
// first and last columns of some records and must not win over the tabs. The last comment line
// holds the captions, its first one directly behind the "#".
const QByteArray kZoneTabLike =
    "# tzdb timezone descriptions\n"
    "#\n"
    "#codes\tcoordinates\tTZ\tcomments\n"
    "AD\t+4230+00131\tEurope/Andorra\n"
    "AE,OM,RE,SC,TF\t+2518+05518\tAsia/Dubai\tCrozet\n"
    "AF\t+3431+06912\tAsia/Kabul\n"
    "AL\t+4120+01950\tEurope/Tirane\n"
    "AQ\t-6617+11031\tAntarctica/Casey\tCasey\n"
    "AR\t-3436-05827\tAmerica/Argentina/Buenos_Aires\tBuenos Aires (BA, "
    "CF)\n";

// Six colons a line make seven fields. The commas in the last record stand in that one line only
// and are plain text.
const QByteArray kPasswdLike = "root:x:0:0:root:/root:/bin/bash\n"
                               "daemon:x:1:1:daemon:/usr/sbin:/usr/sbin/nologin\n"
                               "list:x:38:38:Mailing List Manager:/var/list:/usr/sbin/nologin\n"
                               "nobody:x:65534:65534:nobody:/nonexistent:/usr/sbin/nologin\n"
                               "ann:x:1000:1000:Ann Lee,,,:/home/ann:/bin/bash\n";

// Each line has 14 semicolons and so 15 fields, many of them empty: empty fields must count, also
// at the end of a line.
const QByteArray kUnicodeDataLike = "0000;<control>;Cc;0;BN;;;;;N;NULL;;;;\n"
                                    "0020;SPACE;Zs;0;WS;;;;;N;;;;;\n"
                                    "0030;DIGIT ZERO;Nd;0;EN;;0;0;0;N;;;;;\n"
                                    "0041;LATIN CAPITAL LETTER A;Lu;0;L;;;;;N;;;;0061;\n"
                                    "00C0;LATIN CAPITAL LETTER A WITH GRAVE;Lu;0;L;0041 0300;;;;N;"
                                    "LATIN CAPITAL LETTER A GRAVE;;;00E0;\n";

// The header has 8 fields, the records below it 6, 8, 8, 7, 4 and 4. The guess has to be 8 though
// most records are shorter, and the last one begins with an empty field.
const QByteArray kDebianCsvLike =
    "version,codename,series,created,release,eol,eol-lts,eol-elts\n"
    "1.1,Buzz,buzz,1993-08-16,1996-06-17,1997-06-05\n"
    "7,Wheezy,wheezy,2011-02-06,2013-05-04,2016-04-25,2018-05-31,"
    "2020-06-30\n"
    "8,Jessie,jessie,2013-05-04,2015-04-25,2018-06-17,2020-06-30,"
    "2025-06-30\n"
    "12,Bookworm,bookworm,2021-08-14,2023-06-10,2026-06-10,2028-06-30\n"
    "15,Duke,duke,2027-08-01\n"
    ",Sid,sid,1993-08-16\n";

// The first line has five fields and the others six, and six is expected. The times put at least
// two colons in every line, which must not make the colon the delimiter.
const QByteArray kSpaceLog = "2025-06-24 14:36:25 startup archives unpack\n"
                             "2025-06-24 14:36:25 upgrade libc6:amd64 2.36-9 2.36-10\n"
                             "2025-06-24 14:36:25 status half-configured libc6:amd64 2.36-9\n"
                             "2025-06-24 14:36:26 status unpacked libc6:amd64 2.36-10\n"
                             "2025-06-24 14:36:26 configure base-files:amd64 12.4 <none>\n"
                             "2025-06-24 14:36:27 status installed tzdata:all 2025b-0\n";

} // namespace

class TestTypeGuess : public QObject {
    Q_OBJECT

private slots:
    void guessesTheLayout_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<bool>("quoted");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QString>("commentPrefix");
        QTest::addColumn<QStringList>("captions"); // from a header line when one is guessed
        // The Rockwell record has a line break inside quotes, so records are not the same as lines
        // here; counting fields line by line would split it into two short records.
        QTest::newRow("oui.csv: quotes, commas inside them, a header")
            << kOuiLike << "," << true << 4 << ""
            << QStringList{"Registry", "Assignment", "Organization Name", "Organization Address"};
        // The captions come from the comment, without its "#". The header flag is expected to stay
        // off, since no line of the data itself is a header.
        QTest::newRow("zone1970.tab: tabs and # comments")
            << kZoneTabLike << "\t" << false << 4 << "#"
            << QStringList{"codes", "coordinates", "TZ", "comments"};
        QTest::newRow("passwd: colons") << kPasswdLike << ":" << false << 7 << "" << QStringList{};
        QTest::newRow("UnicodeData.txt: semicolons, 15 fields, no header")
            << kUnicodeDataLike << ";" << false << 15 << "" << QStringList{};
        QTest::newRow("debian.csv: ragged rows under a header")
            << kDebianCsvLike << "," << false << 8 << ""
            << QStringList{"version", "codename", "series",  "created",
                           "release", "eol",      "eol-lts", "eol-elts"};
        QTest::newRow("a log split at spaces")
            << kSpaceLog << " " << false << 6 << "" << QStringList{};
        QTest::newRow("pipes, CR LF") << QByteArray("a|b|c\r\n1|2|3\r\n4|5|6\r\n") << "|" << false
                                      << 3 << "" << QStringList{"a", "b", "c"};
        // With the mark left in, the first caption would be U+FEFF followed by "Name" and would
        // not compare equal. One quoted field in the sample is enough for quoted to be true.
        QTest::newRow("a UTF-8 byte-order mark is no part of the first caption")
            << QByteArray("\xEF\xBB\xBFName;Age\n\"Ann\";31\nBob;47\n") << ";" << true << 2 << ""
            << QStringList{"Name", "Age"};
        // A header of text over text: told where a column below repeats its
        // values and the header's field is none of them.
        QTest::newRow("text captions over a column that repeats")
            << QByteArray("Name,City\nAnn,Paris\nBobby,Paris\nCid,Berlin\nDora,Berlin\n") << ","
            << false << 2 << "" << QStringList{"Name", "City"};
        // Only the middle column repeats its values, fr and it, and "Code" is neither; one such
        // column is enough for a header.
        QTest::newRow("text captions over codes that repeat")
            << QByteArray("Country;Code;Capital\nFrance;fr;Paris\nMonaco;fr;Monaco\n"
                          "Italy;it;Rome\nSan Marino;it;San Marino\n")
            << ";" << false << 3 << "" << QStringList{"Country", "Code", "Capital"};
        // No column repeats a value, so nothing sets the first line apart from the others and it
        // stays a record.
        QTest::newRow("distinct texts only: data")
            << QByteArray("Ann,Paris\nBob,Berlin\nCid,Rome\nDan,Oslo\n") << "," << false << 2 << ""
            << QStringList{};
        // The second column repeats, but "fruit" in the first line is one of its values, which
        // makes that line a record like the rest.
        QTest::newRow("the first field's text comes again below: data")
            << QByteArray("apple,fruit\nbanana,fruit\ncarrot,veg\nleek,veg\n") << "," << false << 2
            << "" << QStringList{};
        // The second column repeats "fruit" and "veg" is not found below, which would speak for a
        // header; two equal texts in the first line speak against it.
        QTest::newRow("two texts the same: data")
            << QByteArray("veg,veg\napple,fruit\npear,fruit\nfig,nut\n") << "," << false << 2 << ""
            << QStringList{};
        // Codes such as 05D0 repeat and 00C1, the first line's, does not come again, so the rule
        // of the repeating column would by itself make a header of this line. It has to stay data.
        // The commas in the names must not win over the tab either.
        QTest::newRow("Index.txt: names over codes that repeat: data")
            << QByteArray("A WITH ACUTE, LATIN CAPITAL LETTER\t00C1\n"
                          "A WITH GRAVE, LATIN CAPITAL LETTER\t00C0\nACUTE ACCENT\t00B4\n"
                          "ACUTE ACCENT, SPACING\t00B4\nAGRAVE\t00C0\nAleph\t05D0\n"
                          "ALEF\t05D0\nALEPH\t05D0\nAMPERSAND\t0026\nAND\t0026\n")
            << "\t" << false << 2 << "" << QStringList{};
        // The captions of a comment right above the data, as many as the fields.
        QTest::newRow("zone.tab: a comment's words at tabs, some empty")
            << QByteArray("# comments\n#code\tcoordinates\tTZ\t\t\tcomments\n"
                          "AD\t+4230+00131\tEurope/Andorra\n"
                          "AQ\t-6617+11031\tAntarctica/Casey\tCasey\n"
                          "AR\t-3436-05827\tAmerica/Argentina/Buenos_Aires\tBuenos Aires\n")
            << "\t" << false << 4 << "#" << QStringList{"code", "coordinates", "TZ", "comments"};
        // Of the two comment lines only the one right above the data gives captions. It is cut at
        // the tab, as the data is, so the blanks and commas of the second caption stay in it.
        QTest::newRow("iso3166.tab: two fields of a comment, blanks in one")
            << QByteArray("#country-\n#code\tname of country, territory, area, or subdivision\n"
                          "AD\tAndorra\nAE\tUnited Arab Emirates\nAF\tAfghanistan\n")
            << "\t" << false << 2 << "#"
            << QStringList{"code", "name of country, territory, area, or subdivision"};
        // The data is cut at commas but this comment has none, so its words are taken at blanks:
        // three words for three fields.
        QTest::newRow("a comment's words at blanks")
            << QByteArray("# id name size\n1,a,10\n2,b,20\n3,c,30\n") << "," << false << 3 << "#"
            << QStringList{"id", "name", "size"};
        // Three words cannot name two fields, so there are no captions, though the "#" is still
        // recognised as the comment prefix.
        QTest::newRow("a comment of other words than fields: none")
            << QByteArray("# id and name\n1,a\n2,b\n") << "," << false << 2 << "#" << QStringList{};
        // Cut at the semicolon, the "@missing" line gives two fields, just as many as the data
        // has, yet it is a record in a comment and not a pair of names.
        QTest::newRow("a record commented out (EastAsianWidth.txt): no captions")
            << QByteArray("# EastAsianWidth\n# @missing: 0000..10FFFF; N\n"
                          "0000..001F;N\n0020;Na\n0021..0023;Na\n00A1;A\n1100..115F;W\n")
            << ";" << false << 2 << "#" << QStringList{};
        // "id name" would fit the two fields; it is the blank line that parts the comment from the
        // table.
        QTest::newRow("a blank line between the comment and the data: none")
            << QByteArray("# id name\n\n1,a\n2,b\n") << "," << false << 2 << "#" << QStringList{};
    }
    void guessesTheLayout() {
        QFETCH(QByteArray, text);
        QFETCH(QString, delimiter);
        QFETCH(bool, quoted);
        QFETCH(int, columns);
        QFETCH(QString, commentPrefix);
        QFETCH(QStringList, captions);
        // The encoding is detected as part of the case, unlike in the other tests on texts, which
        // pass UTF-8.
        const Guess guess = TypeGuess::guessFromText(text, detectEncoding(text));
        QCOMPARE(guess.description.delimiter, delimiter);
        QCOMPARE(guess.description.quoted, quoted);
        QCOMPARE(guess.description.numberOfColumns, columns);
        QCOMPARE(guess.description.commentPrefix, commentPrefix);
        // Captions from a comment leave the first record a record.
        QCOMPARE(guess.description.headerLine, !captions.isEmpty() && commentPrefix.isEmpty());
        QCOMPARE(guess.captions, captions);
    }

    // Where the table begins: lines before it up to a blank line or without the
    // delimiter, header lines of text over columns of numbers and dates, blank
    // lines among the records left out.
    void findsWhereTheTableStarts_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("skip");
        QTest::addColumn<int>("headerLines"); // 0: no header
        QTest::addColumn<bool>("blankRecords");
        QTest::addColumn<QStringList>("captions");
        // The header line is 13 bytes with its line break. The cases below cut there: sliced(13)
        // is the records alone and sliced(0, 13) the header, so a change to the captions must
        // change these numbers too.
        const QByteArray table = "id,day,price\n1,2024-01-05,3.50\n2,2024-01-06,4.25\n"
                                 "3,2024-02-01,0.99\n4,2024-02-03,12.00\n";
        QTest::newRow("a header") << table << 0 << 1 << true << QStringList{"id", "day", "price"};
        // The title, the date and the blank line make three lines to skip. The title contains a
        // comma, so having the delimiter is not enough to belong to the table. A blank line before
        // the table leaves blankRecords true; only one among the records turns it off.
        QTest::newRow("a title, a date with the delimiter, a blank line")
            << "Prices, week 23\r\nMade 2024-06-07\r\n\r\n" + table << 3 << 1 << true
            << QStringList{"id", "day", "price"};
        QTest::newRow("a title without the delimiter")
            << "Prices\n" + table << 1 << 1 << true << QStringList{"id", "day", "price"};
        // ",sold," splits into three fields like the table, so it is a header line and not one to
        // skip. The captions are taken from the lower of the two.
        QTest::newRow("a group line over the captions")
            << ",sold,\n" + table << 0 << 2 << true << QStringList{"id", "day", "price"};
        // With three header lines the lowest still gives the captions, here the units and not the
        // names above them.
        QTest::newRow("units under the captions, a group line over them")
            << ",sold,\n" + table.sliced(0, 13) + "no.,yyyy-mm-dd,EUR\n" + table.sliced(13) << 0
            << 3 << true << QStringList{"no.", "yyyy-mm-dd", "EUR"};
        QTest::newRow("a blank line between the records")
            << table + "\n5,2024-03-01,1.00\n"
            << 0 << 1 << false << QStringList{"id", "day", "price"};
        QTest::newRow("no header") << table.sliced(13) << 0 << 0 << true << QStringList{};
        // The first line has two fields where the others have three. Without a blank line after
        // it, it counts as a record with a field missing and not as a title to skip.
        QTest::newRow("a short first record, no blank line after it: a record")
            << "1,2\n" + table.sliced(13) << 0 << 0 << true << QStringList{};
        // With no records below to compare with, a single line is a header only by its own look:
        // three texts, none empty and none a number.
        QTest::newRow("only captions") << QByteArray("Name;City;Zip\n") << 0 << 1 << true
                                       << QStringList{"Name", "City", "Zip"};
        // The last semicolon makes a third, empty field, and a line with an empty field does not
        // pass for captions when it stands alone.
        QTest::newRow("two words alone: a record")
            << QByteArray("Name;City;\n") << 0 << 0 << true << QStringList{};
        // The number in the third field is enough to make the line a record.
        QTest::newRow("only a record")
            << QByteArray("Ann;Paris;75001\n") << 0 << 0 << true << QStringList{};
    }
    void findsWhereTheTableStarts() {
        QFETCH(QByteArray, text);
        QFETCH(int, skip);
        QFETCH(int, headerLines);
        QFETCH(bool, blankRecords);
        QFETCH(QStringList, captions);
        const Guess guess = TypeGuess::guessFromText(text, TextEncoding::Utf8);
        // Each case in the table has three columns, so the count is fixed here and is no column of
        // the test data.
        QCOMPARE(guess.description.numberOfColumns, 3);
        QCOMPARE(guess.description.skipLines, skip);
        QCOMPARE(guess.description.headerLine, headerLines > 0);
        // Without a header the number of header lines is still 1, never 0: the flag alone says
        // whether there is one. The expected 0 therefore becomes max(1, 0) = 1.
        QCOMPARE(guess.description.headerLines, std::max(1, headerLines));
        QCOMPARE(guess.description.blankLinesAreRecords, blankRecords);
        QCOMPARE(guess.captions, captions);
    }

    // Text without any of the delimiters is one field a line.
    void textWithoutDelimitersIsOneColumn_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("columns");
        QTest::newRow("words") << QByteArray("alpha\nbeta\ngamma\n") << 1;
        // No text has no columns, as opposed to the one column of text without a delimiter; a text
        // of nothing but line breaks counts as empty too.
        QTest::newRow("empty") << QByteArray() << 0;
        QTest::newRow("blank lines") << QByteArray("\n\r\n\n") << 0;
    }
    void textWithoutDelimitersIsOneColumn() {
        QFETCH(QByteArray, text);
        QFETCH(int, columns);
        const Guess guess = TypeGuess::guessFromText(text, TextEncoding::Utf8);
        QCOMPARE(guess.description.numberOfColumns, columns);
        QVERIFY(!guess.description.headerLine);
        QVERIFY(guess.captions.isEmpty());
    }

    // The decimal mark: the comma where the delimiter is another character and
    // the numbers are written with a decimal comma; the point otherwise. The
    // thousands separator and blank lines are left as they are by default.
    void guessesTheDecimalMark_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<bool>("comma");
        QTest::newRow("semicolons, decimal commas")
            << QByteArray("item;price\nnuts;12,5\nfigs;3,25\nrice;10\n") << ";" << true;
        // The commas in the captions stand between letters and say nothing about numbers. Below
        // them are the forms a number may take: a sign, no comma at all, and a comma with no digit
        // before it.
        QTest::newRow("tabs, decimal commas, captions with commas")
            << QByteArray("a,b\tc,d\n1,5\t-2,75\n7\t,5\n") << "\t" << true;
        // Semicolon and comma both cut every line into two fields, so the count cannot decide. The
        // commas stand between digits, which makes them decimal marks and leaves the semicolon as
        // the delimiter.
        QTest::newRow("two columns: the comma is the decimal mark, not the delimiter")
            << QByteArray("nuts;12,5\nfigs;3,25\nrice;10,75\n") << ";" << true;
        // The same tie, but here the commas stand between letters, so they are no decimal marks
        // and the comma is the delimiter.
        QTest::newRow("two columns split at commas, the same count at semicolons")
            << QByteArray("nuts,a;b\nfigs,c;d\n") << "," << false;
        QTest::newRow("semicolons, decimal points")
            << QByteArray("nuts;12.5\nfigs;3.25\nrice;10\n") << ";" << false;
        // No number shows a mark of either kind, and the point is what remains.
        QTest::newRow("semicolons, whole numbers")
            << QByteArray("nuts;12\nfigs;3\nrice;10\n") << ";" << false;
        // Commas inside text are not evidence for a decimal comma.
        QTest::newRow("semicolons, commas in text")
            << QByteArray("nuts;a,b;x\nfigs;c,d;y\n") << ";" << false;
        // Three numbers have a point and one a comma: the majority decides.
        QTest::newRow("semicolons, more points than commas")
            << QByteArray("1.5;2,5\n3.5;4.5\n") << ";" << false;
        // Once the comma delimits, "12,5" is two fields, so the comma cannot be the decimal mark
        // as well.
        QTest::newRow("commas delimit") << QByteArray("nuts,12,5\nfigs,3,25\n") << "," << false;
    }
    void guessesTheDecimalMark() {
        QFETCH(QByteArray, text);
        QFETCH(QString, delimiter);
        QFETCH(bool, comma);
        const Guess guess = TypeGuess::guessFromText(text, TextEncoding::Utf8);
        QCOMPARE(guess.description.delimiter, delimiter);
        QCOMPARE(guess.description.numbers.decimal,
                 comma ? DecimalSeparator::Comma : DecimalSeparator::Point);
        QCOMPARE(guess.description.numbers.thousands, ThousandsSeparator::None);
        QVERIFY(guess.description.blankLinesAreRecords);
    }

    // A file is sampled at its start, in whole lines: a line cut at the end of the
    // sample would count fewer fields and spoil the count.
    void fileIsSampledInWholeLines() {
        TestEnvironment env;
        QByteArray text = "id;name;size\n";
        // Grows the text to at least twice the sample size, so that the sample has to end well
        // before the file does.
        for (int i = 0; text.size() < 2 * TypeGuess::kSampleBytes; ++i)
            text += QByteArray::number(i) + ";item " + QByteArray::number(i) + ";" +
                    QByteArray::number(i * 7) + "\n";
        const Guess guess = TypeGuess::guessFromFile(env.writeFile("big.txt", text));
        QCOMPARE(guess.description.delimiter, QString(";"));
        QCOMPARE(guess.description.numberOfColumns, 3);
        QCOMPARE(guess.captions, QStringList({"id", "name", "size"}));
    }

    void utf16FileIsReadAsText_data() {
        QTest::addColumn<bool>("littleEndian");
        QTest::newRow("LE") << true;
        QTest::newRow("BE") << false;
    }
    void utf16FileIsReadAsText() {
        QFETCH(bool, littleEndian);
        TestEnvironment env;
        QString text = QString::fromUtf8("Stadt\tEinwohner\n");
        // The non-ASCII letter and the UTF-16 bytes make sure that the text is decoded before it
        // is searched: in the raw bytes each tab has a zero byte beside it.
        for (int i = 0; i < 5000; ++i)
            text += QString::fromUtf8("M\xc3\xbcnchen %1\t%2\n").arg(i).arg(i * 3);
        // The byte-order mark at the start of the file tells the two byte orders apart.
        QStringEncoder encoder(littleEndian ? QStringEncoder::Utf16LE : QStringEncoder::Utf16BE,
                               QStringEncoder::Flag::WriteBom);
        // QByteArray is written out because the encoder returns a lazy result, which is turned
        // into bytes only when converted.
        const QByteArray bytes = encoder(text);
        // Makes sure the file is longer than the sample, so that the cut falls within UTF-16 text;
        // were kSampleBytes raised beyond this, the test would no longer try that.
        QVERIFY(bytes.size() > TypeGuess::kSampleBytes);
        const Guess guess = TypeGuess::guessFromFile(env.writeFile("unicode.txt", bytes));
        QCOMPARE(guess.description.delimiter, QString("\t"));
        QCOMPARE(guess.description.numberOfColumns, 2);
        QCOMPARE(guess.captions, QStringList({"Stadt", "Einwohner"}));
    }

    void unreadableFileThrows() {
        TestEnvironment env;
        QVERIFY_THROWS_EXCEPTION(PlatformError, TypeGuess::guessFromFile(env.filePath("none")));
        // A directory exists and yet cannot be read as a file, so a check for existence alone
        // would not be enough.
        QVERIFY_THROWS_EXCEPTION(PlatformError, TypeGuess::guessFromFile(env.workDir()));
        // Opening a pipe to read normally waits until somebody writes to it, and nobody does here:
        // the guess has to refuse it at once, or the test would hang.
        QVERIFY(env.makePipe("pipe"));
        QVERIFY_THROWS_EXCEPTION(PlatformError, TypeGuess::guessFromFile(env.filePath("pipe")));
    }

    // The files these fixtures are shaped after, where they are installed.
    void guessesInstalledFiles_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<bool>("quoted");
        QTest::addColumn<int>("columns");
        QTest::addColumn<bool>("header");
        QTest::addColumn<QString>("commentPrefix");
        QTest::newRow("oui.csv") << "/usr/share/ieee-data/oui.csv"
                                 << "," << true << 4 << true << "";
        // header is the flag for a header line in the data. It is false here although the file has
        // captions, because those stand in a comment.
        QTest::newRow("zone1970.tab") << "/usr/share/zoneinfo/zone1970.tab"
                                      << "\t" << false << 4 << false << "#";
        // The contents differ from one machine to the next, so only the layout is expected, which
        // the format itself fixes.
        QTest::newRow("passwd") << "/etc/passwd"
                                << ":" << false << 7 << false << "";
        QTest::newRow("UnicodeData.txt") << "/usr/share/unicode/UnicodeData.txt"
                                         << ";" << false << 15 << false << "";
        QTest::newRow("debian.csv") << "/usr/share/distro-info/debian.csv"
                                    << "," << false << 8 << true << "";
        QTest::newRow("zone.tab") << "/usr/share/zoneinfo/zone.tab"
                                  << "\t" << false << 4 << false << "#";
        QTest::newRow("iso3166.tab") << "/usr/share/zoneinfo/iso3166.tab"
                                     << "\t" << false << 2 << false << "#";
        QTest::newRow("Index.txt") << "/usr/share/unicode/Index.txt"
                                   << "\t" << false << 2 << false << "";
        QTest::newRow("PropList.txt") << "/usr/share/unicode/PropList.txt"
                                      << ";" << false << 2 << false << "#";
        QTest::newRow("group") << "/etc/group"
                               << ":" << false << 4 << false << "";
    }
    void guessesInstalledFiles() {
        QFETCH(QString, path);
        QFETCH(QString, delimiter);
        QFETCH(bool, quoted);
        QFETCH(int, columns);
        QFETCH(bool, header);
        QFETCH(QString, commentPrefix);
        // Skips just this row; the rows for files that are installed still run. Captions are not
        // compared for any of them.
        if (!QFile::exists(path))
            QSKIP("not installed here");
        const Guess guess = TypeGuess::guessFromFile(path);
        QCOMPARE(guess.description.delimiter, delimiter);
        QCOMPARE(guess.description.quoted, quoted);
        QCOMPARE(guess.description.numberOfColumns, columns);
        QCOMPARE(guess.description.headerLine, header);
        QCOMPARE(guess.description.commentPrefix, commentPrefix);
    }
};

QTEST_MAIN(TestTypeGuess)
#include "tst_typeguess.moc"
