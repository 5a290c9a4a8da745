#include "core/rows/RowExport.h"

#include "core/split/CellBytes.h"
#include "core/split/Quoting.h"
#include "core/work/LoadProgress.h"
#include "core/work/Parallel.h"
#include "platform/PlatformError.h"
#include "platform/TextCodec.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <vector>

namespace {

// Rows one thread makes lines of at a time: their records copied out of the
// text and their lines, a few MiB, stay small beside the view.
constexpr std::size_t kRowsAPart = 32768;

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

bool typeFormat(const ExportSettings& settings) {
    return settings.format == ExportFormat::TypeDelimited ||
           settings.format == ExportFormat::OriginalRecords;
}

bool quotes(const ExportSettings& settings) {
    return !typeFormat(settings) || settings.typeQuoted;
}

// How quotes are written: as the type writes them in its own format, doubled
// double quotes otherwise.
Quoting::Rule quotingOf(const ExportSettings& settings) {
    return typeFormat(settings) ? settings.typeQuoting : Quoting::Rule{};
}

// The columns written, in order: those of shown below columns, or every one.
std::vector<int> writtenColumns(int columns, const std::vector<int>& shown) {
    std::vector<int> written;
    for (const int c : shown) {
        if (c >= 0 && c < columns)
            written.push_back(c);
    }
    if (shown.empty()) {
        for (int c = 0; c < columns; ++c)
            written.push_back(c);
    }
    return written;
}

// Bytes of lines, grown as they are made; the room asked for stays valid until
// more is asked for.
class Lines {
public:
    char* room(std::size_t n) {
        if (m_size + n > m_bytes.size())
            m_bytes.resize(std::max(m_bytes.size() * 2, m_size + n));
        return m_bytes.data() + m_size;
    }
    void usedUpTo(const char* end) { m_size = std::size_t(end - m_bytes.data()); }
    void append(const char* bytes, std::size_t n) {
        if (n == 0)
            return;
        std::memcpy(room(n), bytes, n);
        m_size += n;
    }
    void append(QByteArrayView bytes) { append(bytes.data(), std::size_t(bytes.size())); }
    void clear() { m_size = 0; }
    QByteArrayView bytes() const { return {m_bytes.data(), qsizetype(m_size)}; }

private:
    std::vector<char> m_bytes;
    std::size_t m_size = 0;
};

// What a byte may ask of a field written out.
enum ByteKind : unsigned char {
    kQuoteByte = 1,     // a quote
    kBreakByte = 2,     // CR or LF
    kHighByte = 4,      // beyond ASCII
    kDelimiterByte = 8, // the first byte of the delimiter written between fields
};

// Makes the lines of records, each field's bytes as the grid shows them written
// as UTF-8 (as exportLine writes the cells), straight from the record's bytes
// where they are UTF-8 already.
class LineMaker {
public:
    LineMaker(const ExportSettings& settings, int columns, const std::vector<int>& shown)
        : m_format(settings.format), m_delimiter(delimiterOf(settings).toUtf8()),
          m_quotes(quotes(settings)), m_quoting(quotingOf(settings)),
          m_lineEnd(settings.crlf ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n")),
          m_columns(std::max(1, columns)), m_shown(writtenColumns(m_columns, shown)),
          m_spans(std::size_t(m_columns)) {
        for (int c = 0x80; c < 0x100; ++c)
            m_kinds[std::size_t(c)] = kHighByte;
        m_kinds['\r'] = m_kinds['\n'] = kBreakByte;
        if (!m_delimiter.isEmpty())
            m_kinds[static_cast<unsigned char>(m_delimiter[0])] |= kDelimiterByte;
        m_kinds[static_cast<unsigned char>(m_quoting.quote)] = kQuoteByte;
    }

    // Appends record k of block, and its line end, to out.
    void record(const RowBlock& block, std::size_t k, Lines& out) {
        if (m_format == ExportFormat::OriginalRecords) {
            const ByteSpan r = block.records[k];
            out.append(block.text + r.begin, r.end - r.begin);
        } else {
            const int count = block.cut(k, m_columns, m_spans.data());
            for (std::size_t i = 0; i < m_shown.size(); ++i) {
                if (i > 0)
                    out.append(m_delimiter);
                if (const int c = m_shown[i]; c < count)
                    field(block, m_spans[std::size_t(c)], out);
            }
        }
        out.append(m_lineEnd);
    }

private:
    unsigned kindsIn(const char* bytes, std::size_t n) const {
        unsigned kinds = 0;
        for (std::size_t i = 0; i < n; ++i)
            kinds |= m_kinds[static_cast<unsigned char>(bytes[i])];
        return kinds;
    }

    // The field's text as the grid shows it (trimmed, its quotes taken off) as
    // UTF-8, quoted where it must be.
    void field(const RowBlock& block, ByteSpan span, Lines& out) {
        const auto [b, e] = trimmedSpan(block.text, span);
        QByteArrayView text(block.text + b, qsizetype(e - b));
        const Quoting::Rule read = block.rule.quoting;
        if (block.rule.quoted && Quoting::anyIn(block.text, b, e, read)) {
            m_unquoted.resize(0);
            Quoting::visitShown(block.text, b, e, block.rule.delimiter.bytes, read,
                                [this](char c) { m_unquoted.append(c); });
            text = m_unquoted;
        }
        const unsigned kinds = kindsIn(text.data(), std::size_t(text.size()));
        if ((kinds & kHighByte) && !(block.encoding == TextEncoding::Utf8 &&
                                     isValidUtf8(text.data(), std::size_t(text.size())))) {
            m_decoded = decodeText(text, block.encoding).toUtf8();
            text = m_decoded;
        }
        const bool quoted =
            m_quotes && ((kinds & (kQuoteByte | kBreakByte)) ||
                         ((kinds & kDelimiterByte) && text.contains(QByteArrayView(m_delimiter))));
        if (!quoted) {
            out.append(text);
            return;
        }
        out.usedUpTo(
            Quoting::writeQuoted(text, out.room(2 * std::size_t(text.size()) + 2), m_quoting));
    }

    ExportFormat m_format;
    QByteArray m_delimiter;
    bool m_quotes;
    Quoting::Rule m_quoting;
    QByteArray m_lineEnd;
    int m_columns;
    std::vector<int> m_shown;
    std::vector<ByteSpan> m_spans;
    std::array<unsigned char, 256> m_kinds{};
    QByteArray m_unquoted;
    QByteArray m_decoded;
};

[[noreturn]] void throwChanged() {
    throw PlatformError(
        QStringLiteral("The file changed while its rows were exported; nothing was written"));
}

// The lines of rows [first, last) of what is exported, in order, into out:
// their records copied out of the text in file order, then made lines in the
// rows' order.
class Part {
public:
    Part(const ExportRows& rows, const ExportSettings& settings, const RangeCopier& copier)
        : m_rows(rows), m_copier(copier), m_lines(settings, rows.columns, rows.shown) {}

    void make(std::size_t first, std::size_t last, Lines& out) {
        const std::size_t n = last - first;
        m_records.resize(n);
        for (std::size_t row = first; row < last; ++row)
            m_records[row - first] = m_rows.order ? (*m_rows.order)[row] : row;
        // Where each row's record will be in the block.
        m_where.resize(n);
        const bool ascending = std::is_sorted(m_records.begin(), m_records.end());
        if (ascending) {
            std::iota(m_where.begin(), m_where.end(), std::size_t(0));
        } else {
            // Each row's record and place in one number: sorted, records in file order.
            m_keyed.resize(n);
            for (std::size_t i = 0; i < n; ++i)
                m_keyed[i] = std::uint64_t(m_records[i]) << kPlaceBits | i;
            std::sort(m_keyed.begin(), m_keyed.end());
            m_sorted.resize(n);
            for (std::size_t i = 0; i < n; ++i) {
                m_sorted[i] = std::size_t(m_keyed[i] >> kPlaceBits);
                m_where[m_keyed[i] & ((std::uint64_t(1) << kPlaceBits) - 1)] = i;
            }
        }
        const std::vector<std::size_t>& read = ascending ? m_records : m_sorted;
        const std::optional<RowBlock> block =
            m_rows.file.copiedRows(m_copier, read.data(), read.size(), m_bytes);
        if (!block)
            throwChanged();
        out.clear();
        for (const std::size_t k : m_where)
            m_lines.record(*block, k, out);
    }

private:
    const ExportRows& m_rows;
    const RangeCopier& m_copier;
    LineMaker m_lines;
    static constexpr int kPlaceBits = 20;
    static_assert(kRowsAPart <= std::size_t(1) << kPlaceBits);

    std::vector<std::size_t> m_records, m_sorted, m_where;
    std::vector<std::uint64_t> m_keyed;
    std::vector<char> m_bytes;
};

// Writes the rows a round at a time: while the lines of one round are written
// to the sink, the next round's are made on threads of their own.
bool writeRows(const ExportRows& rows, const ExportSettings& settings, const ExportSink& sink,
               std::size_t count, LoadProgress* progress) {
    const std::unique_ptr<const RangeCopier> copier = rows.file.text().rangeCopier();
    const std::size_t parts = Parallel::threadsFor(count, 2 * kRowsAPart);
    std::vector<Part> makers;
    for (std::size_t p = 0; p < parts; ++p)
        makers.emplace_back(rows, settings, *copier);
    std::vector<Lines> made(parts), writing(parts);
    bool written = true;
    std::size_t writingRows = 0;
    for (std::size_t first = 0; written && (first < count || writingRows > 0);) {
        const std::size_t last = std::min(count, first + parts * kRowsAPart);
        Parallel::inParts(parts + 1, [&](std::size_t p) {
            if (p == parts) {
                for (const Lines& lines : writing)
                    written = written && (lines.bytes().isEmpty() || sink(lines.bytes()));
                return;
            }
            const std::size_t from = std::min(last, first + p * kRowsAPart);
            makers[p].make(from, std::min(last, from + kRowsAPart), made[p]);
        });
        if (progress)
            progress->advance(writingRows);
        if (progress && progress->cancelled())
            return false;
        std::swap(made, writing);
        writingRows = last - first;
        first = last;
    }
    return written;
}

} // namespace

QByteArray exportLine(const QStringList& cells, const ExportSettings& settings) {
    const QString delimiter = delimiterOf(settings);
    const bool quoted = quotes(settings);
    const Quoting::Rule quoting = quotingOf(settings);
    QString line;
    for (qsizetype c = 0; c < cells.size(); ++c) {
        if (c > 0)
            line += delimiter;
        line += quoted ? Quoting::quotedField(cells[c], delimiter, quoting) : cells[c];
    }
    return line.toUtf8();
}

bool exportRows(const ExportRows& rows, const ExportSettings& settings, const ExportSink& sink,
                LoadProgress* progress) {
    const std::size_t count = rows.order ? rows.order->size() : rows.file.lineCount();
    if (progress)
        progress->begin(std::max<std::size_t>(1, count));
    if (settings.captions) {
        QStringList captions;
        for (const int c : writtenColumns(std::max(1, rows.columns), rows.shown))
            captions.append(rows.captions.value(c));
        const QByteArray line =
            exportLine(captions, settings) +
            (settings.crlf ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n"));
        if (!sink(line))
            return false;
    }
    if (!writeRows(rows, settings, sink, count, progress))
        return false;
    // Rows read from a file written over in place would be other rows.
    if (rows.file.change() == FileChange::Changed)
        throwChanged();
    return true;
}

namespace {

constexpr std::pair<const char*, ExportFormat> kFormatNames[] = {
    {"csv", ExportFormat::Csv},
    {"tsv", ExportFormat::Tsv},
    {"type", ExportFormat::TypeDelimited},
    {"original", ExportFormat::OriginalRecords}};

} // namespace

std::optional<ExportFormat> exportFormatNamed(const QString& name) {
    for (const auto& [text, format] : kFormatNames) {
        if (name == QLatin1String(text))
            return format;
    }
    return std::nullopt;
}

QString exportFormatName(ExportFormat format) {
    for (const auto& [text, named] : kFormatNames) {
        if (named == format)
            return QLatin1String(text);
    }
    return {};
}
