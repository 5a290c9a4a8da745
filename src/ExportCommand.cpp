/*
 * Loads one data file under a chosen type and writes its rows out, turning a failure into one line
 * on the standard error stream and an exit status. Control runs straight through: choose the type,
 * load the file split that type's way, work out the captions, resolve filter and sort keys against
 * them, then write. Filter and sort each work on the whole file, and their row orders are joined
 * just before writing. A step that cannot go on throws, and runExport turns what it catches into
 * the status.
 */
#include "ExportCommand.h"

#include "CommandLine.h"
#include "core/load/DataFileLoader.h"
#include "core/rows/RowExport.h"
#include "core/rows/RowFilter.h"
#include "core/rows/MultiSort.h"
#include "core/types/TypeChoice.h"
#include "platform/AtomicFile.h"
#include "platform/FileReader.h"
#include "platform/PlatformError.h"

#include <cstdio>
#include <QDir>

namespace {

// An error that ends the export with its status and one line of text.
struct Failure {
    int status;
    QString text;
};

// The column text names: a caption (exactly, then in any case), or a number
// from 1; -1 for none.
int columnNamed(const QString& text, const QStringList& captions) {
    // The exact pass covers every caption before the looser one starts: with captions "id" and
    // "ID", the text "ID" gives 1 and "Id" gives 0.
    for (const Qt::CaseSensitivity sensitivity : {Qt::CaseSensitive, Qt::CaseInsensitive}) {
        for (qsizetype c = 0; c < captions.size(); ++c) {
            if (captions[c].compare(text, sensitivity) == 0)
                return int(c);
        }
    }
    // Captions win over numbers: "2" means the second column, index 1, only when no caption reads
    // "2". "0" and numbers past the last caption give -1.
    bool number = false;
    const int n = text.toInt(&number);
    return number && n >= 1 && n <= captions.size() ? n - 1 : -1;
}

RowFilterQuery filterQuery(const CommandLine::Export& e, const QStringList& captions) {
    RowFilterQuery query{e.filter, e.matchCase, e.regularExpression, -1};
    // COLUMN=TEXT when what stands before the first "=" names a column.
    const qsizetype equals = e.filter.indexOf(u'=');
    // Above 0, so a filter that starts with "=" is text as a whole. "Name=Smith" looks for "Smith"
    // in the column Name; if no column has that name, the text stays "Name=Smith".
    if (equals > 0) {
        const int column = columnNamed(e.filter.left(equals), captions);
        if (column >= 0) {
            query.column = column;
            query.text = e.filter.mid(equals + 1);
        }
    }
    // Checked after the column prefix is cut off, so the text judged is the text searched for.
    if (const QString problem = filterError(query); !problem.isEmpty())
        throw Failure{2, QStringLiteral("--filter: %1").arg(problem)};
    return query;
}

// The key COLUMN[:desc] or COLUMN[:asc] names.
SortKey sortKeyNamed(QString name, const QStringList& captions) {
    SortDirection direction = SortDirection::Ascending;
    // "Total:desc" becomes "Total", descending. Cutting at the last colon keeps earlier ones:
    // "a:b:asc" names the column "a:b".
    if (name.endsWith(u":desc") || name.endsWith(u":asc")) {
        direction = name.endsWith(u":desc") ? SortDirection::Descending : SortDirection::Ascending;
        name.truncate(name.lastIndexOf(u':'));
    }
    const int column = columnNamed(name, captions);
    if (column < 0)
        throw Failure{2, QStringLiteral("--sort: no column \"%1\"").arg(name)};
    return {column, direction};
}

std::optional<RowOrder> sortedOrder(const DataFile& file, int columns, const NumberFormat& numbers,
                                    const QStringList& sort, const QStringList& captions) {
    std::vector<SortKey> keys;
    for (const QString& name : sort)
        keys.push_back(sortKeyNamed(name, captions));
    return sortRowsBy(file, columns, keys, numbers);
}

void write(const CommandLine::Export& e, const QString& input, const ExportRows& rows,
           const ExportSettings& settings) {
    if (e.to == u"-") {
        const bool written = exportRows(rows, settings, [](QByteArrayView piece) {
            return std::fwrite(piece.data(), 1, std::size_t(piece.size()), stdout) ==
                   std::size_t(piece.size());
        });
        // fwrite may only fill the stream's buffer, so a full disk can first show at the flush.
        if (!written || std::fflush(stdout) != 0)
            throw Failure{1, QStringLiteral("Cannot write to the standard output")};
        return;
    }
    // Compared before the writer opens its target, while the input is still untouched.
    if (sameFile(e.to, input))
        throw Failure{1, QStringLiteral("Will not write over %1, the file being exported")
                             .arg(QDir::toNativeSeparators(e.to))};
    AtomicWriter out(e.to);
    // The chain stops at the first failure, so commit is reached only after the rows were written
    // in full.
    const bool written = out.open() &&
                         exportRows(rows, settings,
                                    [&out](QByteArrayView piece) {
                                        return out.write(piece.data(), std::size_t(piece.size()));
                                    }) &&
                         out.commit();
    if (!written)
        throw Failure{1, QStringLiteral("Cannot write %1: %2")
                             .arg(QDir::toNativeSeparators(e.to), out.reason())};
}

void exportFile(const CommandLine& commandLine) {
    const CommandLine::Export& e = commandLine.exporting;
    bool typeFound = false;
    const TypeChoice::Choice choice = TypeChoice::chooseType(
        TypeStore::loadTypeList(), commandLine.file, commandLine.typeName, &typeFound);
    if (!commandLine.typeName.isEmpty() && !typeFound)
        throw Failure{2, QStringLiteral("no file type named \"%1\"").arg(commandLine.typeName)};
    // A type that states 0 columns still gives one column to filter, sort and write.
    const int columns = std::max(1, choice.type.numberOfColumns);
    // Without a type no field is cut, as in the window.
    LoadRequest request{commandLine.file,
                        choice.name.isEmpty() ? QString() : choice.split.delimiter, columns};
    TypeChoice::splitAs(choice.split, request);
    request.fields = choice.name.isEmpty() ? 0 : choice.type.numberOfColumns;
    const std::shared_ptr<const DataFile> file = loadDataFile(request);
    const QStringList captions = TypeChoice::shownCaptions(choice, *file, columns);
    std::optional<RowOrder> matches, sorted;
    if (!e.filter.isEmpty())
        matches = filterRows(*file, columns, filterQuery(e, captions));
    if (!e.sort.isEmpty())
        sorted = sortedOrder(*file, columns, choice.split.numbers, e.sort, captions);
    // With both orders, shownOf joins them; with one, that one is moved out, as neither is used
    // again. With neither, shown stays empty and a null order is passed to write.
    std::optional<RowOrder> shown = sorted && matches
                                        ? shownOf(*sorted, *matches, file->lineCount())
                                        : std::move(sorted ? sorted : matches);
    ExportSettings settings;
    settings.format = *exportFormatNamed(e.format);
    settings.captions = e.captions;
    settings.typeDelimiter = choice.split.delimiter;
    settings.typeQuoted = choice.split.quoted;
    settings.typeQuoting = choice.split.quoting;
    write(e, commandLine.file, {*file, shown ? &*shown : nullptr, columns, captions}, settings);
}

} // namespace

int runExport(const CommandLine& commandLine) {
    // Failure is no std::exception, so it needs its own handler to keep its status.
    try {
        exportFile(commandLine);
        return 0;
    } catch (const Failure& failure) {
        std::fprintf(stderr, "quorvel: %s\n", failure.text.toLocal8Bit().constData());
        return failure.status;
    } catch (const PlatformError& error) {
        std::fprintf(stderr, "quorvel: %s\n", error.message().toLocal8Bit().constData());
        return 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "quorvel: %s\n", error.what());
        return 1;
    }
}
