#pragma once

#include "platform/TextCodec.h"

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

// The start of every line of a range of text, kept in chunks of whole huge pages
// so that growing it never copies what it already holds and costs few faults.
class LineStarts {
public:
    LineStarts() = default;
    LineStarts(LineStarts&&) noexcept = default;
    LineStarts& operator=(LineStarts&& other) noexcept {
        std::swap(m_chunks, other.m_chunks);
        std::swap(m_size, other.m_size);
        return *this;
    }
    ~LineStarts();

    void push(std::uint64_t start) {
        if ((m_size & kChunkMask) == 0)
            grow(); // throws std::bad_alloc
        m_chunks.back()[m_size & kChunkMask] = start;
        ++m_size;
    }
    std::uint64_t operator[](std::size_t i) const {
        return m_chunks[i >> kChunkBits][i & kChunkMask];
    }
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }

private:
    void grow();

    static constexpr std::size_t kChunkBits = 18; // 2 MiB of starts
    static constexpr std::size_t kChunkSize = std::size_t(1) << kChunkBits;
    static constexpr std::size_t kChunkMask = kChunkSize - 1;
    std::vector<std::uint64_t*> m_chunks;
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
