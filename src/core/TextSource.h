#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class FileBuffer;
class FileReader;

// Bytes of a text as read: data[0] is the byte at the asked offset. The bytes
// stay valid while the piece (or a copy of it) lives.
struct TextPiece {
    std::shared_ptr<const void> keep;
    const char* data = nullptr;
    std::size_t size = 0;
};

// Where a data file's text comes from when its rows are wanted. Read from any
// thread.
class TextSource {
public:
    virtual ~TextSource() = default;
    // Bytes [begin, end), fewer when the text ends sooner (a file that shrank).
    virtual TextPiece read(std::size_t begin, std::size_t end) const = 0;
};

// Text held in memory (decoded text, and tests).
class MemoryText final : public TextSource {
public:
    MemoryText(std::shared_ptr<const FileBuffer> buffer, std::size_t size);
    TextPiece read(std::size_t begin, std::size_t end) const override;

private:
    std::shared_ptr<const FileBuffer> m_buffer;
    std::size_t m_size;
};

// Text read from the file on disk when asked, through a few MiB of cached blocks
// for what the grid shows; long reads (scans) go past the cache. A failed or
// short read gives fewer bytes, never other ones: bytes past what the file now
// holds are not made up.
class FileText final : public TextSource {
public:
    FileText(std::shared_ptr<const FileReader> reader, std::size_t textEnd);
    TextPiece read(std::size_t begin, std::size_t end) const override;

    const FileReader& reader() const { return *m_reader; }

    static constexpr std::size_t kBlockSize = std::size_t(64) << 10;
    static constexpr std::size_t kCachedBlocks = 64;

private:
    struct Block {
        std::size_t index = SIZE_MAX;
        std::shared_ptr<std::vector<char>> bytes;
        std::uint64_t used = 0;
    };
    std::shared_ptr<std::vector<char>> block(std::size_t index) const;
    TextPiece readDirect(std::size_t begin, std::size_t end) const;

    std::shared_ptr<const FileReader> m_reader;
    std::size_t m_textEnd;
    mutable std::mutex m_mutex;
    mutable std::vector<Block> m_blocks;
    mutable std::uint64_t m_clock = 0;
};
