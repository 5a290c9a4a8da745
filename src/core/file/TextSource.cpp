#include "core/file/TextSource.h"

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

FileText::FileText(std::shared_ptr<const FileReader> reader, std::size_t textEnd,
                   const FileIdentity& indexedAs, std::size_t blockSize)
    : m_reader(std::move(reader)), m_textEnd(textEnd),
      m_blockSize(std::max<std::size_t>(1, blockSize)), m_indexedAs(indexedAs), m_judged(indexedAs),
      m_blocks(kCachedBlocks) {
    m_tail.resize(std::min(kTailSize, m_textEnd));
    const std::ptrdiff_t n =
        m_reader->readAt(m_textEnd - m_tail.size(), m_tail.data(), m_tail.size());
    m_tail.resize(n > 0 ? std::size_t(n) : 0);
}

bool FileText::stillHolds() const {
    const FileIdentity now = m_reader->now();
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (now == m_judged)
            return m_holds;
    }
    bool holds = now.size >= m_textEnd;
    if (holds && now.modifiedNs != m_indexedAs.modifiedNs) {
        std::vector<char> tail(m_tail.size());
        const std::ptrdiff_t n =
            m_reader->readAt(m_textEnd - tail.size(), tail.data(), tail.size());
        holds = n == std::ptrdiff_t(tail.size()) && tail == m_tail;
    }
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_judged = now;
    m_holds = m_holds && holds; // a file written over stays distrusted
    if (!m_holds) {
        for (Block& b : m_blocks)
            b = Block();
    }
    return m_holds;
}

FileChange FileText::change() const {
    if (!stillHolds())
        return FileChange::Changed;
    FileIdentity atPath;
    if (!m_reader->identityAtPath(&atPath) || !atPath.sameFile(m_reader->opened()))
        return FileChange::Replaced;
    return m_judged.size > m_indexedAs.size ? FileChange::Grew : FileChange::None;
}

TextPiece FileText::read(std::size_t begin, std::size_t end) const {
    end = std::min(end, m_textEnd);
    begin = std::min(begin, end);
    const std::size_t index = begin / m_blockSize;
    if (end - begin > m_blockSize || (end > begin && (end - 1) / m_blockSize != index))
        return readDirect(begin, end);
    const auto bytes = block(index);
    const std::size_t offset = begin - index * m_blockSize;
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
    const std::size_t wanted = std::min(m_blockSize, m_textEnd - begin);
    auto bytes = std::make_shared<std::vector<char>>(stillHolds() ? wanted : 0);
    const std::ptrdiff_t n = m_reader->readAt(begin, bytes->data(), bytes->size());
    bytes->resize(n > 0 ? std::size_t(n) : 0);
    const std::lock_guard<std::mutex> lock(m_mutex);
    // A short block is not kept: the next look may find the file whole again.
    if (bytes->size() == wanted && m_holds) {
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
    if (buffer.size() < end - begin)
        buffer.resize(end - begin);
    const std::ptrdiff_t n = m_reader->readAt(begin, buffer.data(), end - begin);
    return {nullptr, buffer.data(), n > 0 ? std::size_t(n) : 0};
}

TextPiece FileText::readDirect(std::size_t begin, std::size_t end) const {
    auto bytes = std::make_shared<std::vector<char>>(stillHolds() ? end - begin : 0);
    const std::ptrdiff_t n = m_reader->readAt(begin, bytes->data(), bytes->size());
    bytes->resize(n > 0 ? std::size_t(n) : 0);
    const char* data = bytes->data();
    const std::size_t size = bytes->size();
    return {std::move(bytes), data, size};
}
