#pragma once

#include "core/SplitRule.h"
#include "platform/TextCodec.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

// Memory for a whole data file, taken straight from the system so that a large
// file can be backed by huge pages and is handed back the moment it is released.
class FileBuffer {
public:
    explicit FileBuffer(std::size_t size); // throws std::bad_alloc
    ~FileBuffer();
    FileBuffer(const FileBuffer&) = delete;
    FileBuffer& operator=(const FileBuffer&) = delete;

    char* data() { return m_data; }
    const char* data() const { return m_data; }
    std::size_t capacity() const { return m_capacity; }

private:
    char* m_data = nullptr;
    std::size_t m_capacity = 0;
    std::size_t m_mapped = 0;
};

// The start of every line of a range of text, in chunks of whole huge pages so
// that growing it never copies what it holds and costs few page faults. A chunk
// keeps its starts as 32-bit distances from its first one, unless its lines span
// more than 4 GiB.
class LineStarts {
public:
    LineStarts() = default;
    LineStarts(LineStarts&& other) noexcept { *this = std::move(other); }
    LineStarts& operator=(LineStarts&& other) noexcept {
        std::swap(m_chunks, other.m_chunks);
        std::swap(m_size, other.m_size);
        return *this;
    }
    ~LineStarts();

    void push(std::uint64_t start) {
        const std::size_t k = m_size & kChunkMask;
        if (k == 0)
            grow(start); // throws std::bad_alloc
        Chunk& chunk = m_chunks.back();
        const std::uint64_t distance = start - chunk.base;
        if (chunk.narrow && distance <= UINT32_MAX)
            chunk.narrow[k] = std::uint32_t(distance);
        else
            widen(chunk, k)[k] = start;
        ++m_size;
    }
    std::uint64_t operator[](std::size_t i) const {
        const Chunk& chunk = m_chunks[i >> kChunkBits];
        const std::size_t k = i & kChunkMask;
        return chunk.narrow ? chunk.base + chunk.narrow[k] : chunk.wide[k];
    }
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }

private:
    struct Chunk {
        std::uint64_t base = 0;
        std::uint32_t* narrow = nullptr;
        std::uint64_t* wide = nullptr;
    };
    void grow(std::uint64_t base);
    // The chunk's starts as 64-bit offsets, converted once when first needed.
    std::uint64_t* widen(Chunk& chunk, std::size_t filled);

    static constexpr std::size_t kChunkBits = 19; // 2 MiB of 32-bit distances
    static constexpr std::size_t kChunkSize = std::size_t(1) << kChunkBits;
    static constexpr std::size_t kChunkMask = kChunkSize - 1;
    std::vector<Chunk> m_chunks;
    std::size_t m_size = 0;
};

// What a load noticed about the file besides its records.
struct LoadNotes {
    std::size_t fileSize = 0;
    bool cutAtNul = false; // the text ends at a NUL before the file does
    bool shrank = false;   // the file was shorter than its size when read
    std::size_t delimitedRecords = 0;
    std::size_t widerRecords = 0; // with more fields than the measured columns
};

// A run of consecutive records whose bytes lie in one piece of text: the
// records' spans are offsets into text, and rule (its literal quote included)
// is expressed in the same offsets.
struct RowBlock {
    std::size_t first = 0; // the number of the first record
    const char* text = nullptr;
    std::vector<ByteSpan> records;
    SplitRule rule;
    TextEncoding encoding = TextEncoding::Utf8;

    std::size_t size() const { return records.size(); }
    // Cells 1..columns of the block's record k, as DataFile::cells cuts them.
    QStringList cells(std::size_t k, int columns) const;
    // The fields of record k cut into spans (at most columns of them); returns
    // how many the record has, up to columns.
    int cut(std::size_t k, int columns, ByteSpan* spans) const {
        return cutFields(text, records[k], rule, columns, spans);
    }
    // Field span's text as shown: trimmed, its quotes taken off.
    QString fieldOf(ByteSpan span) const { return fieldText(text, span, rule, encoding, true); }
};

// A data file held in memory: the text (up to its first NUL), the start of every
// line, and the widest field of each column measured while it was indexed.
class DataFile {
public:
    DataFile(std::unique_ptr<FileBuffer> buffer, std::size_t textSize, TextEncoding encoding,
             SplitRule rule, std::vector<LineStarts> lineStarts, std::vector<int> widestFields,
             ByteSpan header = {std::size_t(-1), 0}, LoadNotes notes = {});

    std::size_t lineCount() const { return m_lineCount; }
    TextEncoding encoding() const { return m_encoding; }
    std::size_t textSize() const { return m_textSize; }
    // The text the lines' spans point into.
    const char* text() const { return m_buffer->data(); }

    // The bytes of record i without its break (a record is a line, or with
    // quoting several).
    ByteSpan line(std::size_t i) const;
    QString lineText(std::size_t i) const;

    // Cells 1..columns of line i: the fields, trimmed; empty strings for fields
    // the line does not have (all of them for a line without the delimiter).
    QStringList cells(std::size_t i, int columns) const;

    // Widest untrimmed field n (from 1) over all lines, in characters as shown;
    // lines without the delimiter count 0.
    const std::vector<int>& widestFields() const { return m_widestFields; }

    // The header line's fields 1..columns, trimmed; none without a header line.
    bool hasHeader() const { return m_header.begin != std::size_t(-1); }
    QStringList headerCells(int columns) const;
    const LoadNotes& notes() const { return m_notes; }

    // Records first..first+count-1 (fewer at the file's end) as one block.
    RowBlock rows(std::size_t first, std::size_t count) const;
    // Hands visit the records [first, last) in order, a block of about
    // blockBytes of text at a time, until visit returns false. Runs on any thread.
    void scan(std::size_t first, std::size_t last,
              const std::function<bool(const RowBlock&)>& visit,
              std::size_t blockBytes = std::size_t(1) << 20) const;

private:
    std::unique_ptr<FileBuffer> m_buffer;
    std::size_t m_textSize;
    TextEncoding m_encoding;
    SplitRule m_rule;
    std::vector<LineStarts> m_lineStarts;    // in segments, in order
    std::vector<std::size_t> m_segmentFirst; // first line of each segment
    std::size_t m_lineCount = 0;
    std::vector<int> m_widestFields;
    ByteSpan m_header;
    LoadNotes m_notes;

    QStringList cellsOf(ByteSpan record, int columns) const;
};
