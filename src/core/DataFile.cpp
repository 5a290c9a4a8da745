/*
 * Text sits in one anonymous mapping, and records are found in it by number. A lookup picks the
 * segment holding the record, reads its start from a chunked index and works out its end afresh
 * from the next start. Cutting into cells, blocks of rows and the block-by-block scan all build on
 * that lookup. The constructor fills the tables that lookups only read, and blocks point into the
 * mapping, so the DataFile must outlive them.
 */
#include "core/DataFile.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/mman.h>

namespace {

constexpr std::size_t kHugePage = std::size_t(2) << 20;

} // namespace

FileBuffer::FileBuffer(std::size_t size) : m_capacity(size) {
    if (size == 0)
        return;
    // Rounded up to whole huge pages so the kernel can back all of it with them.
    m_mapped = (size + kHugePage - 1) / kHugePage * kHugePage;
    void* p = mmap(nullptr, m_mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    // Only a hint: its result is ignored, since the mapping works with ordinary pages too.
    madvise(p, m_mapped, MADV_HUGEPAGE);
#endif
    m_data = static_cast<char*>(p);
}

FileBuffer::~FileBuffer() {
    // Null for a size of 0, where nothing was mapped.
    if (m_data)
        munmap(m_data, m_mapped);
}

namespace {

void* hugePageMemory(std::size_t bytes) {
    // The size is rounded up because aligned_alloc wants a multiple of the alignment; a narrow
    // chunk is 2^19 * 4 bytes, exactly one huge page, a wide one two.
    void* memory = std::aligned_alloc(kHugePage, (bytes + kHugePage - 1) / kHugePage * kHugePage);
    if (!memory)
        throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    madvise(memory, bytes, MADV_HUGEPAGE);
#endif
    return memory;
}

} // namespace

LineStarts::~LineStarts() {
    for (const Chunk& chunk : m_chunks) {
        std::free(chunk.narrow);
        std::free(chunk.wide);
    }
}

void LineStarts::grow(std::uint64_t base) {
    // Reserving first means push_back cannot throw and leak the chunk's new memory.
    m_chunks.reserve(m_chunks.size() + 1);
    Chunk chunk;
    chunk.base = base;
    chunk.narrow = static_cast<std::uint32_t*>(hugePageMemory(kChunkSize * sizeof(std::uint32_t)));
    m_chunks.push_back(chunk);
}

std::uint64_t* LineStarts::widen(Chunk& chunk, std::size_t filled) {
    if (!chunk.wide) {
        // Allocated before narrow is freed, so a bad_alloc leaves the chunk as it was.
        chunk.wide =
            static_cast<std::uint64_t*>(hugePageMemory(kChunkSize * sizeof(std::uint64_t)));
        // Only the first filled entries have been written; with base 1000, a distance of 24
        // becomes 1024.
        for (std::size_t k = 0; k < filled; ++k)
            chunk.wide[k] = chunk.base + chunk.narrow[k];
        std::free(chunk.narrow);
        chunk.narrow = nullptr;
    }
    return chunk.wide;
}

DataFile::DataFile(std::unique_ptr<FileBuffer> buffer, std::size_t textSize, TextEncoding encoding,
                   SplitRule rule, std::vector<LineStarts> lineStarts,
                   std::vector<int> widestFields, ByteSpan header, LoadNotes notes)
    : m_buffer(std::move(buffer)), m_textSize(textSize), m_encoding(encoding),
      m_rule(std::move(rule)), m_widestFields(std::move(widestFields)), m_header(header),
      m_notes(notes) {
    // Empty segments are dropped because line() reads element 0 of the following segment.
    for (auto& segment : lineStarts) {
        if (!segment.empty())
            m_lineStarts.push_back(std::move(segment));
    }
    for (const auto& segment : m_lineStarts) {
        m_segmentFirst.push_back(m_lineCount);
        m_lineCount += segment.size();
    }
}

ByteSpan DataFile::line(std::size_t i) const {
    // The last segment starting at or before i: with firsts {0, 5}, record 4 gives 0 and record 5
    // gives 1. Needs i < m_lineCount; without segments the index would wrap.
    const auto seg = std::size_t(std::upper_bound(m_segmentFirst.begin(), m_segmentFirst.end(), i) -
                                 m_segmentFirst.begin() - 1);
    const auto& starts = m_lineStarts[seg];
    const std::size_t k = i - m_segmentFirst[seg];
    const std::size_t begin = starts[k];
    std::size_t next = m_textSize;
    if (k + 1 < starts.size())
        next = starts[k + 1];
    else if (seg + 1 < m_lineStarts.size())
        next = m_lineStarts[seg + 1][0];
    // The record runs up to its break; comment lines may follow it.
    return {begin, recordEnd(m_buffer->data(), begin, next, m_rule)};
}

QString DataFile::lineText(std::size_t i) const {
    const ByteSpan s = line(i);
    return decodeText(QByteArrayView(m_buffer->data() + s.begin, qsizetype(s.end - s.begin)),
                      m_encoding);
}

QStringList DataFile::cells(std::size_t i, int columns) const {
    return cellsOf(line(i), columns);
}

QStringList DataFile::headerCells(int columns) const {
    return hasHeader() ? cellsOf(m_header, columns) : QStringList();
}

namespace {

QStringList cellsIn(const char* text, ByteSpan record, const SplitRule& rule, TextEncoding encoding,
                    int columns) {
    QStringList result;
    // A negative count would turn into a huge vector size below.
    if (columns < 1)
        return result;
    result.reserve(columns);
    std::vector<ByteSpan> spans(static_cast<std::size_t>(columns));
    const int count = cutFields(text, record, rule, columns, spans.data());
    // Pads with null strings, so the list has exactly columns entries however short the record is.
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

QStringList DataFile::cellsOf(ByteSpan record, int columns) const {
    return cellsIn(m_buffer->data(), record, m_rule, m_encoding, columns);
}

RowBlock DataFile::rows(std::size_t first, std::size_t count) const {
    RowBlock block;
    block.first = first;
    block.text = m_buffer->data();
    block.rule = m_rule;
    block.encoding = m_encoding;
    // Clamping count first keeps a huge one from overflowing the sum: of 10 records, first 8 with
    // the largest count gives min(10, 18) = 10. A first past the end gives an empty block.
    const std::size_t last = std::min(m_lineCount, first + std::min(count, m_lineCount));
    if (first < last)
        block.records.reserve(last - first);
    for (std::size_t i = first; i < last; ++i)
        block.records.push_back(line(i));
    return block;
}

void DataFile::scan(std::size_t first, std::size_t last,
                    const std::function<bool(const RowBlock&)>& visit,
                    std::size_t blockBytes) const {
    last = std::min(last, m_lineCount);
    while (first < last) {
        // As many records as about blockBytes of text hold, one at least.
        const std::size_t begin = line(first).begin;
        // Binary search for the block's end, relying on record ends rising with their number. If
        // records end 40, 90 and 150 bytes past begin and blockBytes is 100, low settles at first
        // + 2.
        std::size_t low = first + 1, high = last;
        while (low < high) {
            // Rounded up, or low = middle would loop forever once high is low + 1.
            const std::size_t middle = low + (high - low + 1) / 2;
            if (line(middle - 1).end - begin <= blockBytes)
                low = middle;
            else
                high = middle - 1;
        }
        const RowBlock block = rows(first, low - first);
        if (!visit(block))
            return;
        // At least first + 1, so even a record longer than blockBytes moves the scan on.
        first = low;
    }
}
