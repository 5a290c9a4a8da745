#include "core/file/DataFile.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/mman.h>

DataFile::DataFile(std::shared_ptr<const TextSource> text, std::size_t textSize,
                   TextEncoding encoding, SplitRule rule, std::vector<LineStarts> lineStarts,
                   std::vector<int> widestFields, ByteSpan header, LoadNotes notes)
    : m_text(std::move(text)), m_textSize(textSize), m_encoding(encoding), m_rule(std::move(rule)),
      m_widestFields(std::move(widestFields)), m_header(header), m_notes(notes) {
    for (auto& segment : lineStarts) {
        const std::size_t count = segment.size();
        addSegment(std::make_shared<const LineStarts>(std::move(segment)), count);
    }
}

void DataFile::addSegment(std::shared_ptr<const LineStarts> starts, std::size_t count) {
    if (count == 0)
        return;
    m_segmentFirst.push_back(m_lineCount);
    m_lineCount += count;
    m_lineStarts.push_back({std::move(starts), count});
}

std::shared_ptr<const DataFile> DataFile::grown(std::shared_ptr<const TextSource> text,
                                                std::size_t textSize, std::size_t dropped,
                                                LineStarts more, std::vector<int> widestFields,
                                                LoadNotes notes) const {
    auto file = std::make_shared<DataFile>(std::move(text), textSize, m_encoding, m_rule,
                                           std::vector<LineStarts>(), std::move(widestFields),
                                           m_header, notes);
    std::size_t kept = m_lineCount - std::min(dropped, m_lineCount);
    for (const Segment& segment : m_lineStarts) {
        const std::size_t count = std::min(segment.count, kept);
        file->addSegment(segment.starts, count);
        kept -= count;
    }
    const std::size_t count = more.size();
    file->addSegment(std::make_shared<const LineStarts>(std::move(more)), count);
    return file;
}

std::pair<std::size_t, std::size_t> DataFile::startAndNext(std::size_t i) const {
    std::uint64_t starts[2];
    startsInto(i, 2, starts);
    return {std::size_t(starts[0]), std::size_t(starts[1])};
}

void DataFile::startsInto(std::size_t first, std::size_t count, std::uint64_t* out) const {
    auto seg = std::size_t(std::upper_bound(m_segmentFirst.begin(), m_segmentFirst.end(), first) -
                           m_segmentFirst.begin());
    std::size_t k = seg > 0 ? first - m_segmentFirst[--seg] : 0;
    for (; count > 0 && seg < m_lineStarts.size(); ++seg, k = 0) {
        const std::size_t n =
            std::min(count, m_lineStarts[seg].count - std::min(k, m_lineStarts[seg].count));
        m_lineStarts[seg].starts->copy(k, n, out);
        out += n;
        count -= n;
    }
    std::fill_n(out, count, std::uint64_t(m_textSize));
}

QString DataFile::lineText(std::size_t i) const {
    const RowBlock block = rows(i, 1);
    if (block.size() == 0)
        return QString();
    const ByteSpan s = block.records[0];
    return decodeText(QByteArrayView(block.text + s.begin, qsizetype(s.end - s.begin)), m_encoding);
}

QStringList DataFile::cells(std::size_t i, int columns) const {
    const RowBlock block = rows(i, 1);
    return block.size() ? block.cells(0, columns)
                        : QStringList(QList<QString>(std::max(0, columns)));
}

QStringList DataFile::headerCells(int columns) const {
    if (!hasHeader())
        return QStringList();
    RowBlock block = blockOf(m_header.begin, m_header.end);
    block.records.push_back({0, std::min(m_header.end - m_header.begin, block.piece.size)});
    return block.cells(0, columns);
}

namespace {

QStringList cellsIn(const char* text, ByteSpan record, const SplitRule& rule, TextEncoding encoding,
                    int columns) {
    QStringList result;
    if (columns < 1)
        return result;
    result.reserve(columns);
    std::vector<ByteSpan> spans(static_cast<std::size_t>(columns));
    const int count = cutFields(text, record, rule, columns, spans.data());
    for (int c = 0; c < columns; ++c) {
        result.append(c < count ? fieldText(text, spans[std::size_t(c)], rule, encoding, true)
                                : QString());
    }
    return result;
}

} // namespace

QStringList RowBlock::cells(std::size_t k, int columns) const {
    return cellsIn(text, records[k], rule, encoding, columns);
}

RowBlock DataFile::blockOf(std::size_t begin, std::size_t end, std::vector<char>* buffer) const {
    RowBlock block;
    block.piece = buffer ? m_text->readInto(begin, end, *buffer) : m_text->read(begin, end);
    block.text = block.piece.data;
    block.rule = m_rule;
    block.encoding = m_encoding;
    return block;
}

namespace {

// Where a record that the next one follows at next ends: before its break (a
// CR, an LF, or a CR LF), or at next when there is none (the text's last).
std::size_t endBeforeBreak(const char* text, std::size_t begin, std::size_t next) {
    if (next > begin && text[next - 1] == '\n') {
        --next;
        return next > begin && text[next - 1] == '\r' ? next - 1 : next;
    }
    return next > begin && text[next - 1] == '\r' ? next - 1 : next;
}

} // namespace

RowBlock DataFile::rows(std::size_t first, std::size_t count) const {
    return rowsInto(first, count, nullptr);
}

namespace {

// How many of text's size bytes hold whole UTF-8 characters: a sequence cut at
// the end is left out.
std::size_t wholeCharacters(const char* text, std::size_t size) {
    for (std::size_t back = 1; back <= std::min<std::size_t>(4, size); ++back) {
        const auto byte = static_cast<unsigned char>(text[size - back]);
        if ((byte & 0xC0) == 0x80)
            continue; // a continuation byte: its lead is further back
        const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return length > back ? size - back : size;
    }
    return size;
}

} // namespace

RowBlock DataFile::recordHead(std::size_t i, std::size_t maxBytes, bool* cut) const {
    if (cut)
        *cut = false;
    const auto [start, next] =
        i < m_lineCount ? startAndNext(i) : std::pair<std::size_t, std::size_t>();
    if (i >= m_lineCount || next - start <= maxBytes)
        return rows(i, 1);
    RowBlock block = blockOf(start, start + maxBytes);
    block.first = i;
    std::size_t held = std::min(block.piece.size, maxBytes);
    if (m_encoding == TextEncoding::Utf8)
        held = wholeCharacters(block.text, held);
    // The break is past what was read, unless comment lines follow the record.
    const std::size_t end =
        m_rule.commentPrefix.isEmpty() ? held : recordEnd(block.text, 0, held, block.rule);
    block.records.push_back({0, end});
    if (cut)
        *cut = end >= held;
    return block;
}

RowBlock DataFile::rowsInto(std::size_t first, std::size_t count, std::vector<char>* buffer) const {
    const std::size_t last =
        first < m_lineCount ? first + std::min(count, m_lineCount - first) : first;
    if (first >= last) {
        RowBlock none;
        none.first = first;
        return none;
    }
    // Each record's start and the next one's, at first.
    std::vector<std::uint64_t> starts(last - first + 1);
    startsInto(first, starts.size(), starts.data());
    std::vector<ByteSpan> spans(last - first);
    for (std::size_t k = 0; k < spans.size(); ++k)
        spans[k] = {std::size_t(starts[k]), std::size_t(starts[k + 1])};
    const std::size_t begin = spans.front().begin;
    RowBlock block = blockOf(begin, spans.back().end, buffer);
    block.first = first;
    // A record runs up to its break, which the next record follows at once
    // unless lines passed over (comments, blank lines) stand between them. Records past what could
    // be read (the file shrank) are empty.
    const std::size_t held = block.piece.size;
    const bool nextFollowsBreak = !m_rule.passesOverLines();
    for (ByteSpan& s : spans) {
        const std::size_t from = std::min(s.begin - begin, held);
        const std::size_t next = s.end - begin;
        s = {from, nextFollowsBreak && next <= held ? endBeforeBreak(block.text, from, next)
                                                    : std::min(from + recordLength(s.begin), held)};
    }
    block.records = std::move(spans);
    return block;
}

std::optional<RowBlock> DataFile::copiedRows(const RangeCopier& copier, const std::size_t* records,
                                             std::size_t count, std::vector<char>& buffer) const {
    std::vector<TextRange> ranges(count);
    std::size_t total = 0;
    for (std::size_t k = 0; k < count; ++k) {
        const auto [start, next] = startAndNext(std::min(records[k], m_lineCount));
        ranges[k] = {start, next};
        total += next - start;
    }
    buffer.resize(total);
    if (!copier.copy(ranges.data(), count, buffer.data()))
        return std::nullopt;
    RowBlock block;
    block.text = buffer.data();
    block.rule = m_rule;
    block.encoding = m_encoding;
    block.records.resize(count);
    // Ended as rowsInto ends them: at the break, or the first one outside quotes
    // where lines passed over may follow.
    const bool nextFollowsBreak = !m_rule.passesOverLines();
    std::size_t at = 0;
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t begin = ranges[k].begin, size = ranges[k].end - begin;
        const std::size_t next = at + size;
        block.records[k] = {at, nextFollowsBreak ? endBeforeBreak(block.text, at, next)
                                                 : std::min(at + recordLength(begin), next)};
        at = next;
    }
    return block;
}

std::size_t DataFile::recordLength(std::size_t start) const {
    // The quoting rule may look past the record (and the lines passed over after
    // it) to tell a stray quote: it reads on to the end, as the load did. Text with
    // lines passed over is held in memory, so that is no copy.
    const TextPiece rest = m_text->read(start, m_textSize);
    return recordEnd(rest.data, 0, rest.size, m_rule);
}

void DataFile::scan(std::size_t first, std::size_t last,
                    const std::function<bool(const RowBlock&)>& visit,
                    std::size_t blockBytes) const {
    last = std::min(last, m_lineCount);
    std::vector<char> buffer; // one for every block read
    while (first < last) {
        // As many records as about blockBytes of text hold, one at least.
        const std::size_t begin = startAndNext(first).first;
        std::size_t low = first + 1, high = last;
        while (low < high) {
            const std::size_t middle = low + (high - low + 1) / 2;
            if (startAndNext(middle - 1).second - begin <= blockBytes)
                low = middle;
            else
                high = middle - 1;
        }
        const RowBlock block = rowsInto(first, low - first, &buffer);
        if (!visit(block))
            return;
        first = low;
    }
}
