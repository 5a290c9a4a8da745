#pragma once

// Writing the rows as shown (after a filter, in the sorted order) to a file of
// their own, in one of four formats. The bytes go to a sink a piece at a time,
// so that a large export takes little memory beyond the file's own.

#include "core/file/DataFile.h"
#include "core/rows/RowOrder.h"
#include "core/split/Quoting.h"

#include <functional>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <vector>

class LoadProgress;

enum class ExportFormat {
    Csv,             // comma-separated, quoted where needed (RFC 4180), UTF-8
    Tsv,             // tab-separated, quoted the same way, UTF-8
    TypeDelimited,   // the type's own delimiter, quoted as the type quotes, UTF-8
    OriginalRecords, // each record's bytes exactly as they are in the file
};

struct ExportSettings {
    ExportFormat format = ExportFormat::Csv;
    bool captions = true; // a first row of the columns' captions
    bool crlf = false;    // lines end in CR LF rather than LF
    // The type's delimiter and quoting, for TypeDelimited (and the captions of
    // OriginalRecords).
    QString typeDelimiter;
    bool typeQuoted = false;
    Quoting::Rule typeQuoting;
};

// What is written: file's records in order's rows (every record in file order
// without one), the first columns cells of each as the grid shows them, or of
// those the cells of the shown columns alone, in their order.
struct ExportRows {
    const DataFile& file;
    const RowOrder* order = nullptr;
    int columns = 1;
    QStringList captions;
    std::vector<int> shown{}; // empty: every column, left to right
};

// Receives the bytes in pieces; false when they could not be written.
using ExportSink = std::function<bool(QByteArrayView)>;

// Writes rows to sink. False when the sink failed or progress was cancelled.
bool exportRows(const ExportRows& rows, const ExportSettings& settings, const ExportSink& sink,
                LoadProgress* progress = nullptr);

// One row of cells as a line of the format, without its line end.
QByteArray exportLine(const QStringList& cells, const ExportSettings& settings);

// The format a name given on the command line or kept in the settings means
// ("csv", "tsv", "type", "original"); nothing for another name.
std::optional<ExportFormat> exportFormatNamed(const QString& name);
// The name of format, as exportFormatNamed reads it.
QString exportFormatName(ExportFormat format);
