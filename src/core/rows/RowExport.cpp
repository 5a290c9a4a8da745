#include "core/rows/RowExport.h"

#include "core/split/Quoting.h"
#include "core/work/LoadProgress.h"

#include <algorithm>
#include <vector>

namespace {

// Bytes gathered before they are handed to the sink.
constexpr qsizetype kPieceBytes = qsizetype(1) << 20;
// Rows of an order read together: their records sorted, and records close to
// one another read in one block.
constexpr std::size_t kRowsAtOnce = 65536;
// Records this close to the one before are read in the same block.
constexpr std::size_t kNearRecords = 64;

QString delimiterOf(const ExportSettings& settings) {
    switch (settings.format) {
    case ExportFormat::Csv:
        return QStringLiteral(",");
    case ExportFormat::Tsv:
        return QStringLiteral("\t");
    case ExportFormat::TypeDelimited:
    case ExportFormat::OriginalRecords:
        break;
    }
    return settings.typeDelimiter;
}

bool quotes(const ExportSettings& settings) {
    const bool typeFormat = settings.format == ExportFormat::TypeDelimited ||
                            settings.format == ExportFormat::OriginalRecords;
    return !typeFormat || settings.typeQuoted;
}

// Gathers the lines and hands them to the sink a piece at a time.
class Output {
public:
    Output(const ExportSettings& settings, const ExportSink& sink)
        : m_settings(settings), m_sink(sink),
          m_lineEnd(settings.crlf ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n")) {
        m_piece.reserve(kPieceBytes + 4096);
    }

    bool line(QByteArrayView bytes) {
        m_piece += bytes;
        m_piece += m_lineEnd;
        return m_piece.size() < kPieceBytes || flush();
    }
    bool cells(const QStringList& cells) { return line(exportLine(cells, m_settings)); }
    bool flush() {
        const bool written = m_piece.isEmpty() || m_sink(m_piece);
        m_piece.clear();
        return written;
    }

private:
    const ExportSettings& m_settings;
    const ExportSink& m_sink;
    QByteArray m_lineEnd;
    QByteArray m_piece;
};

// Writes record k of block as the format wants it.
bool writeRecord(const RowBlock& block, std::size_t k, int columns, ExportFormat format,
                 Output& out) {
    if (format == ExportFormat::OriginalRecords) {
        const ByteSpan r = block.records[k];
        return out.line(QByteArrayView(block.text + r.begin, qsizetype(r.end - r.begin)));
    }
    return out.cells(block.cells(k, columns));
}

bool cancelled(const LoadProgress* progress) {
    return progress && progress->cancelled();
}

bool writeInFileOrder(const ExportRows& rows, ExportFormat format, Output& out,
                      LoadProgress* progress) {
    bool written = true;
    rows.file.scan(0, rows.file.lineCount(), [&](const RowBlock& block) {
        for (std::size_t k = 0; written && k < block.size(); ++k)
            written = writeRecord(block, k, rows.columns, format, out);
        if (progress)
            progress->advance(block.size());
        return written && !cancelled(progress);
    });
    return written;
}

// The lines of rows [first, last) of the order, made from blocks of records
// read in file order.
std::vector<QByteArray> linesOf(const ExportRows& rows, const ExportSettings& settings,
                                std::size_t first, std::size_t last) {
    std::vector<std::pair<std::size_t, std::size_t>> wanted; // record, row
    for (std::size_t row = first; row < last; ++row)
        wanted.emplace_back((*rows.order)[row], row - first);
    std::sort(wanted.begin(), wanted.end());
    std::vector<QByteArray> lines(last - first);
    for (std::size_t i = 0; i < wanted.size();) {
        std::size_t j = i + 1;
        while (j < wanted.size() && wanted[j].first - wanted[j - 1].first <= kNearRecords)
            ++j;
        const std::size_t begin = wanted[i].first;
        const RowBlock block = rows.file.rows(begin, wanted[j - 1].first - begin + 1);
        for (; i < j; ++i) {
            const std::size_t k = wanted[i].first - begin;
            QByteArray& line = lines[wanted[i].second];
            if (settings.format == ExportFormat::OriginalRecords) {
                const ByteSpan r = block.records[k];
                line = QByteArray(block.text + r.begin, qsizetype(r.end - r.begin));
            } else {
                line = exportLine(block.cells(k, rows.columns), settings);
            }
        }
    }
    return lines;
}

bool writeInOrder(const ExportRows& rows, const ExportSettings& settings, Output& out,
                  LoadProgress* progress) {
    const std::size_t count = rows.order->size();
    for (std::size_t first = 0; first < count; first += kRowsAtOnce) {
        const std::size_t last = std::min(count, first + kRowsAtOnce);
        for (const QByteArray& line : linesOf(rows, settings, first, last)) {
            if (!out.line(line))
                return false;
        }
        if (progress)
            progress->advance(last - first);
        if (cancelled(progress))
            return false;
    }
    return true;
}

} // namespace

QByteArray exportLine(const QStringList& cells, const ExportSettings& settings) {
    const QString delimiter = delimiterOf(settings);
    const bool quoted = quotes(settings);
    QString line;
    for (qsizetype c = 0; c < cells.size(); ++c) {
        if (c > 0)
            line += delimiter;
        line += quoted ? Quoting::quotedField(cells[c], delimiter) : cells[c];
    }
    return line.toUtf8();
}

bool exportRows(const ExportRows& rows, const ExportSettings& settings, const ExportSink& sink,
                LoadProgress* progress) {
    const std::size_t count = rows.order ? rows.order->size() : rows.file.lineCount();
    if (progress)
        progress->begin(std::max<std::size_t>(1, count));
    Output out(settings, sink);
    QStringList captions = rows.captions.mid(0, rows.columns);
    while (captions.size() < rows.columns)
        captions.append(QString());
    if (settings.captions && !out.cells(captions))
        return false;
    const bool written = rows.order ? writeInOrder(rows, settings, out, progress)
                                    : writeInFileOrder(rows, settings.format, out, progress);
    return written && !cancelled(progress) && out.flush();
}

std::optional<ExportFormat> exportFormatNamed(const QString& name) {
    static const std::pair<const char*, ExportFormat> names[] = {
        {"csv", ExportFormat::Csv},
        {"tsv", ExportFormat::Tsv},
        {"type", ExportFormat::TypeDelimited},
        {"original", ExportFormat::OriginalRecords}};
    for (const auto& [text, format] : names) {
        if (name == QLatin1String(text))
            return format;
    }
    return std::nullopt;
}
