#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/FileReader.h"
#include "platform/MappedFile.h"

class FileBuffer;

// Bytes of a text as read: data[0] is the byte at the asked offset. The bytes
// stay valid while the piece (or a copy of it) lives.
struct TextPiece {
    std::shared_ptr<const void> keep;
    const char* data = nullptr;
    std::size_t size = 0;
};

// How a file stands against what was read of it.
enum class FileChange {
    None,     // as it was (or only touched)
    Grew,     // written on at its end, what was read still there
    Changed,  // shorter, or written over: what was read is no longer there
    Replaced, // its name now names another file; the one read is still open
    Gone,     // its name names no file now (deleted or moved); the one read is still open
};

// A range [begin, end) of a text.
using TextRange = MappedFile::Range;

// Copies many ranges of a text that lie far apart, for as long as it lives.
class RangeCopier {
public:
    virtual ~RangeCopier() = default;
    // The bytes of ranges[0..count) one after another into out (room for all of
    // them); false when the text no longer holds them all.
    virtual bool copy(const TextRange* ranges, std::size_t count, char* out) const = 0;
};

// Where a data file's text comes from when its rows are wanted. Read from any
// thread.
class TextSource {
public:
    virtual ~TextSource() = default;
    // Bytes [begin, end), fewer when the text ends sooner (a file that shrank).
    virtual TextPiece read(std::size_t begin, std::size_t end) const = 0;
    // The same, copied into buffer where they must be copied at all: a long scan
    // reuses one buffer instead of taking fresh memory for every block. The piece
    // holds nothing; it is valid while buffer is left as it is.
    virtual TextPiece readInto(std::size_t begin, std::size_t end,
                               std::vector<char>& /*buffer*/) const {
        return read(begin, end);
    }
    // How the file behind the text stands now; text in memory never changes.
    virtual FileChange change() const { return FileChange::None; }
    // A copier of ranges of this text: through read() unless the text has a
    // faster way.
    virtual std::unique_ptr<const RangeCopier> rangeCopier() const;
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

// The last bytes of a file up to end (at most kSize of them), taken before its
// text is read: a file whose bytes there are the same later was written on at
// its end, if at all; one whose bytes differ was written over, perhaps while it
// was being read.
struct TextTail {
    static constexpr std::size_t kSize = 4096;
    std::size_t end = 0;
    std::vector<char> bytes;

    static TextTail of(const FileReader& reader, std::size_t end);
    // Whether the file holds these bytes at the same place now.
    bool heldBy(const FileReader& reader) const;
};

// Whether the file, which stood as before when tail was taken and stands as now,
// was written over since: shorter than the text read, or written to with other
// bytes where tail was.
bool writtenOver(const FileReader& reader, const FileIdentity& before, const FileIdentity& now,
                 std::size_t textEnd, const TextTail& tail);

// Text read from the file on disk when asked, through a few MiB of cached blocks
// for what the grid shows; long reads (scans) go past the cache. A failed or
// short read gives fewer bytes, never other ones: bytes past what the file now
// holds are not made up. Once the file has been written over, nothing more is
// read from it: bytes of another text never pass for the rows that were indexed.
class FileText final : public TextSource {
public:
    // The text was indexed from the file as it stood as indexedAs, with tail
    // taken before it was read.
    FileText(std::shared_ptr<const FileReader> reader, std::size_t textEnd,
             const FileIdentity& indexedAs, TextTail tail, std::size_t blockSize = kBlockSize);
    TextPiece read(std::size_t begin, std::size_t end) const override;
    TextPiece readInto(std::size_t begin, std::size_t end,
                       std::vector<char>& buffer) const override;
    FileChange change() const override;
    // Copies ranges close together by reading them, far apart ones through the
    // file mapped: a sorted view's records lie all over it.
    std::unique_ptr<const RangeCopier> rangeCopier() const override;

    const std::shared_ptr<const FileReader>& reader() const { return m_reader; }
    std::size_t blockSize() const { return m_blockSize; }

    static constexpr std::size_t kBlockSize = std::size_t(64) << 10;
    static constexpr std::size_t kCachedBlocks = 64;

private:
    // Whether what the file holds now at the indexed offsets is what was indexed,
    // as far as its identity and its last bytes tell.
    bool stillHolds() const;
    FileChange changeOf(const FileIdentity& now) const;

    struct Block {
        std::size_t index = SIZE_MAX;
        std::shared_ptr<std::vector<char>> bytes;
        std::uint64_t used = 0;
    };
    std::shared_ptr<std::vector<char>> block(std::size_t index) const;
    TextPiece readDirect(std::size_t begin, std::size_t end) const;

    std::shared_ptr<const FileReader> m_reader;
    std::size_t m_textEnd;
    std::size_t m_blockSize;
    FileIdentity m_indexedAs;
    TextTail m_tail;
    mutable FileIdentity m_judged; // the identity the verdict below was made for
    mutable bool m_holds = true;
    mutable std::mutex m_mutex;
    mutable std::vector<Block> m_blocks;
    mutable std::uint64_t m_clock = 0;
};
