// Exporting the rows as shown: every format read back by the reference reader
// gives the cells the grid shows, in the order shown; original records are the
// file's own bytes.

#include "core/load/DataFileLoader.h"
#include "core/rows/RowExport.h"
#include "core/rows/RowFilter.h"
#include "core/rows/RowSort.h"
#include "ReferenceSplit.h"
#include "TestEnvironment.h"

#include <QTest>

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
    const std::size_t count = order ? order->size() : file.lineCount();
    for (std::size_t row = 0; row < count; ++row)
        rows.append(file.cells(order ? (*order)[row] : row, columns));
    return rows;
}

} // namespace

class TestRowExport : public QObject {
    Q_OBJECT
private slots:
    void formatsReadBackAsShown_data() {
        QTest::addColumn<ExportFormat>("format");
        QTest::addColumn<QString>("shown"); // "all", "filtered", "sorted", "both"
        QTest::addColumn<bool>("crlf");
        for (const ExportFormat format :
             {ExportFormat::Csv, ExportFormat::Tsv, ExportFormat::TypeDelimited}) {
            const QString name = delimiterFor(format) == u","    ? "csv"
                                 : delimiterFor(format) == u"\t" ? "tsv"
                                                                 : "type";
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
        const RowFilterQuery filter{QStringLiteral("e"), false, false, 0};
        if (shown == u"filtered" || shown == u"both")
            order = filterRows(*file, columns, filter);
        if (shown == u"sorted" || shown == u"both") {
            std::optional<RowOrder> sorted = sortRows(*file, columns, 0, SortDirection::Descending);
            QVERIFY(sorted);
            order = order ? shownOf(*sorted, *order, file->lineCount()) : std::move(sorted);
        }
        const QStringList captions{"Name", "Note, long", "Amount \"€\""};
        const RowOrder* rows = order ? &*order : nullptr;
        if (rows)
            QVERIFY(rows->size() > 1 && rows->size() <= file->lineCount());
        ExportSettings settings;
        settings.format = format;
        settings.crlf = crlf;
        settings.typeDelimiter = QStringLiteral(";");
        settings.typeQuoted = true;
        const QByteArray bytes = exported({*file, rows, columns, captions}, settings);
        QCOMPARE(bytes.contains("\r\n"), crlf);
        QVERIFY(bytes.endsWith('\n'));
        ReferenceSplit::Options options;
        options.delimiter = delimiterFor(format);
        options.quoted = true;
        const QString text = QString::fromUtf8(bytes);
        const QList<ReferenceSplit::Record> records = ReferenceSplit::read(text, options);
        QList<QStringList> readBack;
        for (const ReferenceSplit::Record& record : records) {
            QStringList cells;
            for (qsizetype c = 0; c < record.raw.size(); ++c)
                cells << ReferenceSplit::shown(record.raw[c], true);
            readBack << cells;
        }
        QCOMPARE(readBack, shownCells(*file, rows, columns, captions));
    }

    // Original records: each shown record's bytes as they stand in the file.
    void originalRecordsAreTheFilesBytes() {
        TestEnvironment env;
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
        QCOMPARE(exported({*file, &*sorted, 2, {}}, settings),
                 QByteArray("a,\"x\ny\"\na,3\nb,1\nc,é\n"));
    }

    // The rows of an order that reach past one batch come out in their order.
    void manyRowsKeepTheirOrder() {
        TestEnvironment env;
        QByteArray text;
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
        QCOMPARE(lines.size(), 150'001);
        for (int i = 0; i < 150'000; ++i) {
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
        QVERIFY(!exportRows({*file, nullptr, 3, {}}, settings, [&](QByteArrayView) {
            ++calls;
            return false;
        }));
        QCOMPARE(calls, 1);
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
        QVERIFY(!exportFormatNamed("CSV"));
        QVERIFY(!exportFormatNamed(""));
    }
};

QTEST_GUILESS_MAIN(TestRowExport)
#include "tst_rowexport.moc"
