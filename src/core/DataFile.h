#pragma once

#include "platform/TextCodec.h"

#include <climits>
#include <cstddef>
#include <cstdint>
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

// The delimiter as bytes of the file's encoding. After a match, skip bytes (one
// character) are passed over before searching on. An empty delimiter, or one the
// encoding cannot hold, is never found.
struct DelimiterBytes {
    QByteArray bytes;
    std::size_t skip = 0;
    bool found() const { return !bytes.isEmpty(); }
    // At most one byte: an ASCII character, the same in every encoding, or none.
    bool oneByte() const { return bytes.size() <= 1; }
    // The byte a one-byte scan looks for. Without a delimiter nothing is ever
    // split: an LF stands in, as it always ends a line before it could split one.
    char scanByte() const { return found() ? bytes[0] : '\n'; }

    static DelimiterBytes from(const QString& delimiter, TextEncoding encoding);
};

struct ByteSpan {
    std::size_t begin;
    std::size_t end;
};

// Cuts line (begin..end of text) into at most maxFields fields, as field
// extraction does it, writing their spans to out. Returns how many were cut: 0
// when the line holds no delimiter. A field asked for past the last one is the
// last field, so callers use out[count - 1] for n > count.
int cutFields(const char* text, ByteSpan line, const DelimiterBytes& delimiter, int maxFields,
              ByteSpan* out);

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

// A data file held in memory: the text (up to its first NUL), the start of every
// line, and the widest field of each column measured while it was indexed.
class DataFile {
public:
    DataFile(std::unique_ptr<FileBuffer> buffer, std::size_t textSize, TextEncoding encoding,
             DelimiterBytes delimiter, std::vector<LineStarts> lineStarts,
             std::vector<int> widestFields);

    std::size_t lineCount() const { return m_lineCount; }
    TextEncoding encoding() const { return m_encoding; }
    std::size_t textSize() const { return m_textSize; }
    // The text the lines' spans point into.
    const char* text() const { return m_buffer->data(); }

    // The bytes of line i without its break.
    ByteSpan line(std::size_t i) const;
    QString lineText(std::size_t i) const;

    // Cells 1..columns of line i: the fields, trimmed; empty strings for a line
    // without the delimiter.
    QStringList cells(std::size_t i, int columns) const;

    // Widest untrimmed field n (from 1) over all lines, in characters as shown;
    // lines without the delimiter count 0.
    const std::vector<int>& widestFields() const { return m_widestFields; }

private:
    std::unique_ptr<FileBuffer> m_buffer;
    std::size_t m_textSize;
    TextEncoding m_encoding;
    DelimiterBytes m_delimiter;
    std::vector<LineStarts> m_lineStarts;    // in segments, in order
    std::vector<std::size_t> m_segmentFirst; // first line of each segment
    std::size_t m_lineCount = 0;
    std::vector<int> m_widestFields;
};
