/*
 * Hands out pieces of a text by byte range, from memory or from an open file. A file read first
 * passes through stillHolds(), which compares the file's identity with the last one judged and
 * checks the tail again only when it differs; a bad verdict empties the block cache and makes
 * later reads come back empty. Short reads inside one block go through that cache, others straight
 * to the file. Range copiers are built on the same sources and report failure when bytes are
 * lacking. One mutex guards the verdict and the cache, and it is not held during file reads.
 */
#include "core/file/TextSource.h"

#include "platform/FileBuffer.h"
#include "platform/FileReader.h"

#include <algorithm>
#include <cstring>

namespace {

// Ranges read one at a time.
class ReadingCopier final : public RangeCopier {
public:
    // Keeps only a reference, so the text must outlive the copier.
    explicit ReadingCopier(const TextSource& text) : m_text(text) {}
    bool copy(const TextRange* ranges, std::size_t count, char* out) const override {
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t n = ranges[i].end - ranges[i].begin;
            const TextPiece piece = m_text.read(ranges[i].begin, ranges[i].end);
            if (piece.size != n)
                return false;
            std::memcpy(out, piece.data, n);
            out += n;
        }
        return true;
    }

private:
    const TextSource& m_text;
};

// Ranges read from a file: those close together by reading what they span in
// one call, those far apart out of the file mapped, which costs far less than
// a call each. The file stays open while the copier lives.
class FileCopier final : public RangeCopier {
public:
    // m_reader is declared before m_mapped and so is set first; the mapping takes its descriptor
    // from the member because the parameter has been moved from.
    FileCopier(std::shared_ptr<const FileReader> reader, std::size_t size)
        : m_reader(std::move(reader)), m_mapped(m_reader->descriptor(), size) {}
    bool valid() const { return m_mapped.valid(); }

    bool copy(const TextRange* ranges, std::size_t count, char* out) const override {
        std::vector<char> span;
        for (std::size_t i = 0; i < count;) {
            const std::size_t j = closeAfter(ranges, i, count);
            const std::size_t bytes = sizeOf(ranges + i, j - i);
            // Thirty ranges of 100 bytes, one every 3000, span 87100 bytes and are read in one
            // call; two of them span 3100 and are copied from the mapping.
            const bool read = ranges[j - 1].end - ranges[i].begin >= kReadAtLeast;
            if (!(read ? readSpan(ranges + i, j - i, span, out)
                       : m_mapped.copy(ranges + i, j - i, out)))
                return false;
            out += bytes;
            i = j;
        }
        return true;
    }

private:
    // Ranges this close after the one before are read with it, up to a span
    // of kSpan; a span is read in one call when it is at least kReadAtLeast.
    static constexpr std::size_t kClose = 4096;
    static constexpr std::size_t kSpan = std::size_t(1) << 20;
    static constexpr std::size_t kReadAtLeast = std::size_t(64) << 10;

    // Where the run of ranges close together that starts at i ends.
    static std::size_t closeAfter(const TextRange* ranges, std::size_t i, std::size_t count) {
        // The run always holds range i, even one longer than kSpan. Testing that a range begins at
        // or after the end of the one before keeps the unsigned gap from wrapping, so ranges out
        // of order or overlapping start a new run.
        std::size_t j = i + 1;
        while (j < count && ranges[j].begin >= ranges[j - 1].end &&
               ranges[j].begin - ranges[j - 1].end <= kClose &&
               ranges[j].end - ranges[i].begin <= kSpan)
            ++j;
        return j;
    }
    static std::size_t sizeOf(const TextRange* ranges, std::size_t count) {
        std::size_t bytes = 0;
        for (std::size_t k = 0; k < count; ++k)
            bytes += ranges[k].end - ranges[k].begin;
        return bytes;
    }
    bool readSpan(const TextRange* ranges, std::size_t count, std::vector<char>& span,
                  char* out) const {
        // The gaps between ranges are read too and skipped when copying, so span may need more
        // room than out receives.
        const std::size_t begin = ranges[0].begin, size = ranges[count - 1].end - begin;
        span.resize(size);
        if (m_reader->readAt(begin, span.data(), size) != std::ptrdiff_t(size))
            return false;
        for (std::size_t k = 0; k < count; ++k) {
            const std::size_t n = ranges[k].end - ranges[k].begin;
            std::memcpy(out, span.data() + (ranges[k].begin - begin), n);
            out += n;
        }
        return true;
    }

    std::shared_ptr<const FileReader> m_reader;
    MappedFile m_mapped;
};

} // namespace

std::unique_ptr<const RangeCopier> TextSource::rangeCopier() const {
    return std::make_unique<ReadingCopier>(*this);
}

MemoryText::MemoryText(std::shared_ptr<const FileBuffer> buffer, std::size_t size)
    : m_buffer(std::move(buffer)), m_size(size) {}

// end is limited first and begin then to end, so a range past the text gives size 0 instead of a
// wrapped difference. The piece shares the buffer and copies nothing.
TextPiece MemoryText::read(std::size_t begin, std::size_t end) const {
    end = std::min(end, m_size);
    begin = std::min(begin, end);
    return {m_buffer, m_buffer->data() + begin, end - begin};
}

TextTail TextTail::of(const FileReader& reader, std::size_t end) {
    // No more than end bytes are taken, so the offset below cannot go under 0: an end of 10000
    // reads from 5904, an end of 100 from 0.
    TextTail tail{end, std::vector<char>(std::min(kSize, end))};
    const std::ptrdiff_t n =
        reader.readAt(end - tail.bytes.size(), tail.bytes.data(), tail.bytes.size());
    tail.bytes.resize(n > 0 ? std::size_t(n) : 0);
    return tail;
}

bool TextTail::heldBy(const FileReader& reader) const {
    std::vector<char> now(bytes.size());
    const std::ptrdiff_t n = reader.readAt(end - now.size(), now.data(), now.size());
    return n == std::ptrdiff_t(now.size()) && now == bytes;
}

bool writtenOver(const FileReader& reader, const FileIdentity& before, const FileIdentity& now,
                 std::size_t textEnd, const TextTail& tail) {
    if (now.size < textEnd)
        return true;
    // A new modification time alone proves nothing, since appending changes it too; only then is
    // the tail read and compared.
    return now.modifiedNs != before.modifiedNs && !tail.heldBy(reader);
}

// The verdict starts as holding for indexedAs, so the tail is first compared when the identity
// differs from that. A block size of 0 becomes 1 because read() divides by it.
FileText::FileText(std::shared_ptr<const FileReader> reader, std::size_t textEnd,
                   const FileIdentity& indexedAs, TextTail tail, std::size_t blockSize)
    : m_reader(std::move(reader)), m_textEnd(textEnd),
      m_blockSize(std::max<std::size_t>(1, blockSize)), m_indexedAs(indexedAs),
      m_tail(std::move(tail)), m_judged(indexedAs), m_blocks(kCachedBlocks) {}

bool FileText::stillHolds() const {
    const FileIdentity now = m_reader->now();
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (now == m_judged)
            return m_holds;
    }
    // Judged without the lock, as this may read the file; other threads can still use the cache
    // meanwhile.
    const bool holds = !writtenOver(*m_reader, m_indexedAs, now, m_textEnd, m_tail);
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_judged = now;
    m_holds = m_holds && holds; // a file written over stays distrusted
    if (!m_holds) {
        // Pieces already handed out share their block's bytes and stay valid.
        for (Block& b : m_blocks)
            b = Block();
    }
    return m_holds;
}

// Lost content outranks a changed name: a file both written over and deleted is reported as
// Changed, not Gone.
FileChange FileText::change() const {
    if (!stillHolds())
        return FileChange::Changed;
    FileIdentity atPath;
    if (!m_reader->identityAtPath(&atPath))
        return FileChange::Gone;
    if (!atPath.sameFile(m_reader->opened()))
        return FileChange::Replaced;
    return m_judged.size > m_indexedAs.size ? FileChange::Grew : FileChange::None;
}

// Without a valid mapping, or once the file was written over, the copier goes through read(),
// which gives nothing in the latter case, so copy() fails for ranges that hold bytes.
std::unique_ptr<const RangeCopier> FileText::rangeCopier() const {
    if (stillHolds()) {
        auto mapped = std::make_unique<FileCopier>(m_reader, m_textEnd);
        if (mapped->valid())
            return mapped;
    }
    return TextSource::rangeCopier();
}

TextPiece FileText::read(std::size_t begin, std::size_t end) const {
    end = std::min(end, m_textEnd);
    begin = std::min(begin, end);
    const std::size_t index = begin / m_blockSize;
    // With blocks of 65536, [65000, 66000) touches blocks 0 and 1 and is read directly. Testing
    // end > begin keeps end - 1 from wrapping for an empty range at 0.
    if (end - begin > m_blockSize || (end > begin && (end - 1) / m_blockSize != index))
        return readDirect(begin, end);
    const auto bytes = block(index);
    const std::size_t offset = begin - index * m_blockSize;
    // A block read short may end before offset; the piece is then empty.
    const std::size_t held = bytes->size() > offset ? bytes->size() - offset : 0;
    return {bytes, bytes->data() + offset, std::min(end - begin, held)};
}

std::shared_ptr<std::vector<char>> FileText::block(std::size_t index) const {
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        for (Block& b : m_blocks) {
            if (b.index == index) {
                b.used = ++m_clock;
                return b.bytes;
            }
        }
    }
    const std::size_t begin = index * m_blockSize;
    // The last block is shorter: in a text of 100000 bytes, block 1 starts at 65536 and wants
    // 34464.
    const std::size_t wanted = std::min(m_blockSize, m_textEnd - begin);
    auto bytes = std::make_shared<std::vector<char>>(stillHolds() ? wanted : 0);
    const std::ptrdiff_t n = m_reader->readAt(begin, bytes->data(), bytes->size());
    bytes->resize(n > 0 ? std::size_t(n) : 0);
    const std::lock_guard<std::mutex> lock(m_mutex);
    // A short block is not kept: the next look may find the file whole again.
    if (bytes->size() == wanted && m_holds) {
        // Unused slots have used at 0 and the clock hands out numbers from 1, so they are filled
        // before the block least recently used is replaced. m_holds is tested again above because
        // another thread may have changed the verdict during the read.
        Block& oldest =
            *std::min_element(m_blocks.begin(), m_blocks.end(),
                              [](const Block& a, const Block& b) { return a.used < b.used; });
        oldest = Block{index, bytes, ++m_clock};
    }
    return bytes;
}

TextPiece FileText::readInto(std::size_t begin, std::size_t end, std::vector<char>& buffer) const {
    end = std::min(end, m_textEnd);
    begin = std::min(begin, end);
    if (!stillHolds())
        return {};
    // The buffer only grows, so its size may exceed what was read; the piece's size is the one to
    // go by.
    if (buffer.size() < end - begin)
        buffer.resize(end - begin);
    const std::ptrdiff_t n = m_reader->readAt(begin, buffer.data(), end - begin);
    return {nullptr, buffer.data(), n > 0 ? std::size_t(n) : 0};
}

TextPiece FileText::readDirect(std::size_t begin, std::size_t end) const {
    auto bytes = std::make_shared<std::vector<char>>(stillHolds() ? end - begin : 0);
    const std::ptrdiff_t n = m_reader->readAt(begin, bytes->data(), bytes->size());
    bytes->resize(n > 0 ? std::size_t(n) : 0);
    // Taken before the return, whose braces are evaluated left to right: bytes is already moved
    // from when data and size are reached.
    const char* data = bytes->data();
    const std::size_t size = bytes->size();
    return {std::move(bytes), data, size};
}
