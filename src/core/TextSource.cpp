/*
 * Hands out byte ranges of a text as pieces that share ownership of their bytes, so a piece
 * outlives its block's eviction. File reads that fit in one block go through a least-recently-used
 * cache guarded by a mutex; longer ones, or ones that cross a block boundary, get a buffer of
 * their own. Ranges are clamped to the text's end first, which the block arithmetic relies on.
 */
#include "core/TextSource.h"

#include "platform/FileBuffer.h"
#include "platform/FileReader.h"

#include <algorithm>

MemoryText::MemoryText(std::shared_ptr<const FileBuffer> buffer, std::size_t size)
    : m_buffer(std::move(buffer)), m_size(size) {}

TextPiece MemoryText::read(std::size_t begin, std::size_t end) const {
    end = std::min(end, m_size);
    begin = std::min(begin, end);
    return {m_buffer, m_buffer->data() + begin, end - begin};
}

FileText::FileText(std::shared_ptr<const FileReader> reader, std::size_t textEnd)
    : m_reader(std::move(reader)), m_textEnd(textEnd), m_blocks(kCachedBlocks) {}

TextPiece FileText::read(std::size_t begin, std::size_t end) const {
    end = std::min(end, m_textEnd);
    begin = std::min(begin, end);
    const std::size_t index = begin / kBlockSize;
    // With blocks of 65536 bytes, 65000 to 66000 starts in block 0 but ends in block 1, so it is
    // read directly.
    if (end - begin > kBlockSize || (end > begin && (end - 1) / kBlockSize != index))
        return readDirect(begin, end);
    const auto bytes = block(index);
    const std::size_t offset = begin - index * kBlockSize;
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
    // The lock is not held during the disk read, so other threads can still take cached blocks;
    // two that miss the same block each read it.
    const std::size_t begin = index * kBlockSize;
    auto bytes = std::make_shared<std::vector<char>>(std::min(kBlockSize, m_textEnd - begin));
    const std::ptrdiff_t n = m_reader->readAt(begin, bytes->data(), bytes->size());
    bytes->resize(n > 0 ? std::size_t(n) : 0);
    const std::lock_guard<std::mutex> lock(m_mutex);
    // A short block is not kept: the next look may find the file whole again.
    if (bytes->size() == std::min(kBlockSize, m_textEnd - begin)) {
        // Unfilled slots have used 0 while the clock gives out values from 1, so they are taken
        // before a block is evicted.
        Block& oldest =
            *std::min_element(m_blocks.begin(), m_blocks.end(),
                              [](const Block& a, const Block& b) { return a.used < b.used; });
        oldest = Block{index, bytes, ++m_clock};
    }
    return bytes;
}

TextPiece FileText::readDirect(std::size_t begin, std::size_t end) const {
    auto bytes = std::make_shared<std::vector<char>>(end - begin);
    const std::ptrdiff_t n = m_reader->readAt(begin, bytes->data(), bytes->size());
    bytes->resize(n > 0 ? std::size_t(n) : 0);
    // Taken before the move, which leaves bytes null.
    const char* data = bytes->data();
    const std::size_t size = bytes->size();
    return {std::move(bytes), data, size};
}
