// Exporting the rows as shown: every format read back by the reference reader
// gives the cells the grid shows, in the order shown; original records are the
// file's own bytes.

#include "core/load/DataFileLoader.h"
#include "core/rows/RowExport.h"
#include "core/rows/RowFilter.h"
#include "core/rows/RowSort.h"
#include "platform/PlatformError.h"
#include "RandomText.h"
#include "ReferenceSplit.h"
#include "TestEnvironment.h"

#include <QTest>
#include <unistd.h>

namespace {

// Quotes around delimiters, quotes and line breaks inside fields, empty cells,
// accented text, a record with fewer fields and one with more.
const QByteArray kQuoted = "name;note;amount\r\n"
                           "\"Smith; John\";\"said \"\"hi\"\"\";12\r\n"
                           "Zoë;\"two\nlines\";3\r\n"
                           "  padded  ;;-4\r\n"
                           "short\r\n"
                           "x;y;5;extra\r\n"
                           "Ärger;\"tab\there\";7\r\n";

// The delimiter a reader needs for a format's output. Csv and Tsv have fixed ones; the default
// branch answers for TypeDelimited, and its semicolon has to agree with the typeDelimiter the
// read-back test puts in its settings.
QString delimiterFor(ExportFormat format) {
    switch (format) {
    case ExportFormat::Csv:
        return QStringLiteral(",");
    case ExportFormat::Tsv:
        return QStringLiteral("\t");
    default:
        return QStringLiteral(";");
    }
}

// Gathers the pieces the export hands to its sink into one array. The sink here accepts each
// piece, so a false result comes from the export itself, and the marker text then makes the
// caller's comparison fail visibly instead of comparing half an output. Exceptions pass through to
// the caller.
QByteArray exported(const ExportRows& rows, const ExportSettings& settings) {
    QByteArray out;
    const bool written = exportRows(rows, settings, [&](QByteArrayView piece) {
        out += piece;
        return true;
    });
    return written ? out : QByteArray("<failed>");
}

// The cells of the rows as the grid shows them, captions first.
QList<QStringList> shownCells(const DataFile& file, const RowOrder* order, int columns,
                              const QStringList& captions) {
    QList<QStringList> rows{captions};
    // A null order means file order: there are as many rows as records, and the row number is
    // itself the record number. With an order, the row is looked up in it first.
    const std::size_t count = order ? order->size() : file.lineCount();
    for (std::size_t row = 0; row < count; ++row)
        rows.append(file.cells(order ? (*order)[row] : row, columns));
    return rows;
}

// What the export must write for rows: each row's cells as the grid shows them
// made a line by exportLine, or the record's own bytes.
QByteArray expectedLines(const DataFile& file, const RowOrder* order, int columns,
                         const ExportSettings& settings, const std::vector<int>& shown = {}) {
    QByteArray out;
    const std::size_t count = order ? order->size() : file.lineCount();
    for (std::size_t row = 0; row < count; ++row) {
        const std::size_t record = order ? (*order)[row] : row;
        if (settings.format == ExportFormat::OriginalRecords) {
            // The record's bytes are the span begin to end within the block's text. The span
            // leaves out the record's line break, which is why one is added below for this format
            // as well.
            const RowBlock block = file.rows(record, 1);
            const ByteSpan r = block.records[0];
            out.append(block.text + r.begin, qsizetype(r.end - r.begin));
        } else {
            const QStringList cells = file.cells(record, columns);
            QStringList picked;
            // A column list picks and reorders: {4, 0, 2} writes cell 4, then 0, then 2, and drops
            // the others. Each entry must be below columns, as it indexes the cells directly. An
            // empty list stands for all columns in their own order.
            for (const int c : shown)
                picked << cells[c];
            out += exportLine(shown.empty() ? cells : picked, settings);
        }
        // Each row gets a line break, the last one too, even when the file's last record has none.
        out += settings.crlf ? "\r\n" : "\n";
    }
    return out;
}

} // namespace

// Each slot is a test of its own with its own TestEnvironment where it needs files. A slot whose
// name ends in _data runs first and fills the table from which the slot of the same name fetches
// its arguments, once for each row.
class TestRowExport : public QObject {
    Q_OBJECT
private slots:
    void formatsReadBackAsShown_data() {
        QTest::addColumn<ExportFormat>("format");
        QTest::addColumn<QString>("shown"); // "all", "filtered", "sorted", "both"
        QTest::addColumn<bool>("crlf");
        for (const ExportFormat format :
             {ExportFormat::Csv, ExportFormat::Tsv, ExportFormat::TypeDelimited}) {
            // The row's name is worked out from the delimiter, so it relies on delimiterFor giving
            // the three formats three different ones; two rows of the same name could not be told
            // apart in a report.
            const QString name = delimiterFor(format) == u","    ? "csv"
                                 : delimiterFor(format) == u"\t" ? "tsv"
                                                                 : "type";
            // Three formats times four selections make twelve rows. Only the Tsv rows ask for
            // CRLF, so both kinds of line break are tried without doubling the table.
            for (const char* shown : {"all", "filtered", "sorted", "both"})
                QTest::newRow(qPrintable(name + u' ' + QLatin1String(shown)))
                    << format << QString(shown) << (format == ExportFormat::Tsv);
        }
    }
    void formatsReadBackAsShown() {
        QFETCH(ExportFormat, format);
        QFETCH(QString, shown);
        QFETCH(bool, crlf);
        TestEnvironment env;
        LoadRequest request{env.writeFile("data.csv", kQuoted), ";", 3};
        request.quoted = true;
        request.headerLine = true;
        const auto file = loadDataFile(request);
        QVERIFY(file);
        const int columns = 3;
        std::optional<RowOrder> order;
        // Looks for the plain text e in either case, in the first column only. Of the data lines,
        // padded and Ärger have one there, while Zoë has ë, which is another letter. That leaves
        // enough rows for the check below that more than one is shown.
        const RowFilterQuery filter{QStringLiteral("e"), false, false, 0};
        if (shown == u"filtered" || shown == u"both")
            order = filterRows(*file, columns, filter);
        // The filter has to run before this step, because whether order is already set decides
        // what becomes of the sorted order. With both, the two are joined by shownOf; with a sort
        // alone, the sorted order is taken over as it is.
        if (shown == u"sorted" || shown == u"both") {
            std::optional<RowOrder> sorted = sortRows(*file, columns, 0, SortDirection::Descending);
            QVERIFY(sorted);
            order = order ? shownOf(*sorted, *order, file->lineCount()) : std::move(sorted);
        }
        // Captions go through the same quoting as cells, so they carry a comma, which Csv must
        // quote, quotes, which must be doubled, and a character outside ASCII.
        const QStringList captions{"Name", "Note, long", "Amount \"€\""};
        // Null selects file order. Otherwise this points into the optional above, which must stay
        // unchanged until the last use of rows.
        const RowOrder* rows = order ? &*order : nullptr;
        if (rows)
            QVERIFY(rows->size() > 1 && rows->size() <= file->lineCount());
        ExportSettings settings;
        settings.format = format;
        settings.crlf = crlf;
        settings.typeDelimiter = QStringLiteral(";");
        settings.typeQuoted = true;
        const QByteArray bytes = exported({*file, rows, columns, captions}, settings);
        // The only line break inside a cell is a bare LF, in the field with two lines. A CRLF in
        // the output can therefore come only from the export's own line ends, and the file's CRLFs
        // must not slip through when LF is asked for.
        QCOMPARE(bytes.contains("\r\n"), crlf);
        QVERIFY(bytes.endsWith('\n'));
        ReferenceSplit::Options options;
        options.delimiter = delimiterFor(format);
        options.quoted = true;
        const QString text = QString::fromUtf8(bytes);
        const QList<ReferenceSplit::Record> records = ReferenceSplit::read(text, options);
        QList<QStringList> readBack;
        // The reference reader gives raw fields, still in their quotes. Its shown function turns
        // each into the text a grid would display, which makes the lists comparable with
        // shownCells.
        for (const ReferenceSplit::Record& record : records) {
            QStringList cells;
            for (qsizetype c = 0; c < record.raw.size(); ++c)
                cells << ReferenceSplit::shown(record.raw[c], options);
            readBack << cells;
        }
        // Compares the whole table at once, so a missing row, a wrong order, a lost cell and a
        // missing caption line each fail here. The captions setting is left at its default, and
        // the caption line is expected first.
        QCOMPARE(readBack, shownCells(*file, rows, columns, captions));
    }

    // Lines are made from the records' bytes where they can be: on random text of
    // every kind (quotes, stray and unclosed ones, comments, accented UTF-8,
    // Windows-1252, a delimiter of several bytes), in file order and sorted, they
    // are what exportLine makes of the cells the grid shows.
    void linesAreTheShownCells_data() {
        QTest::addColumn<QString>("flavour");
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<bool>("quoted");
        QTest::addColumn<QString>("comment");
        QTest::addColumn<int>("seed");
        // Three flavours, two quotings and two delimiters give seeds 1 to 12. A row keeps its seed
        // from run to run, so a failure can be repeated; adding a value to a loop shifts the seeds
        // of the rows after it.
        int seed = 1;
        for (const char* flavour : {"ascii", "utf8", "1252"}) {
            for (const bool quoted : {false, true}) {
                for (const char* delimiter : {",", "::"}) {
                    const QString name = QStringLiteral("%1 %2 %3")
                                             .arg(flavour, quoted ? "quoted" : "plain", delimiter);
                    QTest::newRow(qPrintable(name))
                        << QString(flavour) << QString(delimiter) << quoted
                        << QString(quoted ? "#" : "") << seed++;
                }
            }
        }
    }
    void linesAreTheShownCells() {
        QFETCH(QString, flavour);
        QFETCH(QString, delimiter);
        QFETCH(bool, quoted);
        QFETCH(QString, comment);
        QFETCH(int, seed);
        QRandomGenerator random{quint32(seed)};
        TestEnvironment env;
        QByteArray text = quoted ? RandomText::quoted(random, delimiter.toUtf8(), flavour, 40'000)
                                 : RandomText::plain(random, delimiter.toUtf8(), flavour, 40'000);
        // The first cell, C3 BC, is ü when read as UTF-8 but two characters in Windows-1252. The
        // lone FC in the second cell is not valid UTF-8, so the file as a whole cannot be UTF-8.
        // Copying the first cell's bytes unconverted would then show the wrong text.
        if (flavour == u"1252") // bytes that would be UTF-8 too, in a file that is not
            text.prepend("\xC3\xBC" + delimiter.toUtf8() + "\xFC\n");
        LoadRequest request{env.writeFile("random.txt", text), delimiter, 6};
        request.quoted = quoted;
        request.commentPrefix = comment;
        const auto file = loadDataFile(request);
        // The count makes sure that the random text really gave a file worth comparing; with
        // hardly any records the loops below would pass without testing much.
        QVERIFY(file && file->lineCount() > 100);
        const std::optional<RowOrder> sorted = sortRows(*file, 6, 1, SortDirection::Descending);
        QVERIFY(sorted);
        for (const ExportFormat format :
             {ExportFormat::Csv, ExportFormat::TypeDelimited, ExportFormat::OriginalRecords}) {
            ExportSettings settings;
            settings.format = format;
            // expectedLines makes rows only, so a caption line would shift the whole comparison.
            settings.captions = false;
            settings.crlf = format == ExportFormat::Csv;
            // The type format gets the file's own delimiter and quoting here, the case in which a
            // record's bytes come closest to the line to be written. Csv always asks for a comma
            // and so differs from the files delimited by two colons.
            settings.typeDelimiter = delimiter;
            settings.typeQuoted = quoted;
            // Every column, or some in another order as the grid may show them.
            for (const std::vector<int>& shown : {std::vector<int>{}, std::vector<int>{4, 0, 2}})
                for (const RowOrder* order : {static_cast<const RowOrder*>(nullptr), &*sorted}) {
                    // Original records are compared with the column list as well: expectedLines
                    // ignores the list for them, so the export has to write whole records
                    // whichever columns are shown.
                    const QByteArray bytes = exported({*file, order, 6, {}, shown}, settings);
                    const QByteArray expected = expectedLines(*file, order, 6, settings, shown);
                    if (bytes != expected) {
                        // Finds the first byte that differs and reports 80 bytes starting up to 40
                        // before it, as the full outputs are too long to read. If one output is
                        // merely the beginning of the other, the position is the end of the
                        // shorter one, and the two pieces still differ.
                        const qsizetype at = std::mismatch(bytes.begin(), bytes.end(),
                                                           expected.begin(), expected.end())
                                                 .first -
                                             bytes.begin();
                        QCOMPARE(bytes.mid(std::max<qsizetype>(0, at - 40), 80),
                                 expected.mid(std::max<qsizetype>(0, at - 40), 80));
                    }
                }
        }
    }

    // A file cut shorter under the export: the rows no longer there are not made
    // up; the export fails with a message instead, and the program goes on.
    void fileCutShorterFails() {
        TestEnvironment env;
        QByteArray text;
        // 7919 shares no factor with 100,000, so the numbers 0 to 99,999 each come once, in
        // scattered order. Sorting by them then takes the rows from all over the file. The largest
        // product, about 792 million, still fits an int.
        for (int i = 0; i < 100'000; ++i)
            text += QByteArray::number((i * 7919) % 100'000) + ",some text\n";
        const QString path = env.writeFile("cut.csv", text);
        const auto file = loadDataFile({path, ",", 2});
        QVERIFY(file);
        const std::optional<RowOrder> sorted = sortRows(*file, 2, 0, SortDirection::Ascending);
        QVERIFY(sorted);
        // Mapped, then cut: reading past the new end faults, and the copy says so.
        const std::unique_ptr<const RangeCopier> copier = file->text().rangeCopier();
        // The file has about 1.6 million bytes and is cut to 100 while it is loaded. The copier is
        // taken before the cut, so it still works with the old size.
        QVERIFY(::truncate(QFile::encodeName(path).constData(), 100) == 0);
        std::vector<char> out(64);
        const TextRange far[] = {{std::size_t(text.size()) - 64, std::size_t(text.size())}};
        QVERIFY(!copier->copy(far, 1, out.data()));
        // The first ten bytes are still in the file. Reading them after the failed copy shows that
        // one fault does not spoil the copier for later use.
        const TextRange near[] = {{0, 10}};
        QVERIFY(copier->copy(near, 1, out.data()));
        QCOMPARE(QByteArray(out.data(), 10), text.left(10));
        ExportSettings settings;
        for (const RowOrder* order : {static_cast<const RowOrder*>(nullptr), &*sorted}) {
            // The sink accepts everything, so the failure can only come from reading the rows. It
            // must be an exception, not the false that stands for a failing sink or a cancel. File
            // order and sorted order are both tried.
            QVERIFY_THROWS_EXCEPTION(
                PlatformError,
                exportRows({*file, order, 2, {}}, settings, [](QByteArrayView) { return true; }));
        }
    }

    // Original records: each shown record's bytes as they stand in the file.
    void originalRecordsAreTheFilesBytes() {
        TestEnvironment env;
        // The second record has a line break inside its quotes and must stay one record. The last
        // has no line end, so the export in file order is the whole text plus one LF.
        const QByteArray text = "b,1\n"
                                "a,\"x\ny\"\n"
                                "c,é\n"
                                "a,3";
        LoadRequest request{env.writeFile("data.csv", text), ",", 2};
        request.quoted = true;
        const auto file = loadDataFile(request);
        QVERIFY(file);
        ExportSettings settings;
        settings.format = ExportFormat::OriginalRecords;
        settings.captions = false;
        QCOMPARE(exported({*file, nullptr, 2, {}}, settings), text + '\n');
        const std::optional<RowOrder> sorted = sortRows(*file, 2, 0, SortDirection::Ascending);
        QVERIFY(sorted);
        // Both records with a in the first column keep their file order: the one with the quoted
        // line break is record 1, the other record 3. Then come b and c.
        QCOMPARE(exported({*file, &*sorted, 2, {}}, settings),
                 QByteArray("a,\"x\ny\"\na,3\nb,1\nc,é\n"));
    }

    // The rows of an order that reach past one batch come out in their order.
    void manyRowsKeepTheirOrder() {
        TestEnvironment env;
        QByteArray text;
        // As 7919 shares no factor with 150,000, each number from 0 to 149,999 comes once. After
        // the sort, line i must therefore be the number i, which also needs the column to be
        // sorted as numbers: as text, 10 would come before 2.
        for (int i = 0; i < 150'000; ++i)
            text += QByteArray::number((i * 7919) % 150'000) + ",x\n";
        const auto file = loadDataFile({env.writeFile("numbers.txt", text), ",", 1});
        QVERIFY(file);
        const std::optional<RowOrder> sorted = sortRows(*file, 1, 0, SortDirection::Ascending);
        QVERIFY(sorted);
        ExportSettings settings;
        settings.captions = false;
        const QByteArray bytes = exported({*file, &*sorted, 1, {}}, settings);
        const QList<QByteArray> lines = bytes.split('\n');
        // The last line ends in LF too, so splitting leaves one empty piece after the 150,000
        // lines.
        QCOMPARE(lines.size(), 150'001);
        for (int i = 0; i < 150'000; ++i) {
            // The comparison macro is reached only for a line that differs, where it reports both
            // values.
            if (lines[i] != QByteArray::number(i))
                QCOMPARE(lines[i], QByteArray::number(i));
        }
    }

    // A sink that fails, or a cancel, stops the export and says so.
    void failureAndCancelStop() {
        TestEnvironment env;
        const auto file = loadDataFile({env.writeFile("data.csv", kQuoted), ";", 3});
        QVERIFY(file);
        ExportSettings settings;
        int calls = 0;
        // The sink refuses its first piece. The export must return false and must not call the
        // sink again, so the count stays at 1.
        QVERIFY(!exportRows({*file, nullptr, 3, {}}, settings, [&](QByteArrayView) {
            ++calls;
            return false;
        }));
        QCOMPARE(calls, 1);
        // Cancelled before the export starts. This sink would take everything, so the false result
        // is owed to the cancel alone.
        LoadProgress progress;
        progress.cancel();
        QVERIFY(!exportRows(
            {*file, nullptr, 3, {}}, settings, [](QByteArrayView) { return true; }, &progress));
    }

    void formatNames() {
        QCOMPARE(exportFormatNamed("csv"), ExportFormat::Csv);
        QCOMPARE(exportFormatNamed("tsv"), ExportFormat::Tsv);
        QCOMPARE(exportFormatNamed("type"), ExportFormat::TypeDelimited);
        QCOMPARE(exportFormatNamed("original"), ExportFormat::OriginalRecords);
        // Each format must survive the way to its name and back, so a format added to one function
        // but not the other is noticed once it is listed here.
        for (const ExportFormat format :
             {ExportFormat::Csv, ExportFormat::Tsv, ExportFormat::TypeDelimited,
              ExportFormat::OriginalRecords})
            QCOMPARE(exportFormatNamed(exportFormatName(format)), format);
        // Names are matched with their case, and an unknown or empty name gives no format instead
        // of a default one.
        QVERIFY(!exportFormatNamed("CSV"));
        QVERIFY(!exportFormatNamed(""));
    }
};

// Runs the slots under a QCoreApplication, without a GUI. The moc include after it is needed
// because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestRowExport)
#include "tst_rowexport.moc"
