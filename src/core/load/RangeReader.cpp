/*
 * Pulls a byte range from the file chunk by chunk and passes each chunk to a scanner before the
 * next one overwrites it. The reader records how its range ended, and the feeder uses that to
 * decide whether the newest byte can be scanned yet. Once both ranges are read, their findings are
 * merged into one account of the text.
 */
#include "core/load/RangeReader.h"

#include "core/load/ByteCounts.h"
#include "platform/FileReader.h"
#include "platform/PlatformError.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

RangeReader::RangeReader(const FileReader& file, char* text, std::size_t begin, std::size_t end,
                         std::size_t chunk, LoadProgress* progress, const std::atomic<bool>& stop)
    : m_file(file), m_text(text), m_begin(begin), m_end(end),
      m_chunk(std::max<std::size_t>(1, chunk)), m_progress(progress), m_stop(stop),
      m_readEnd(begin), m_base(begin) {}

bool RangeReader::next(std::size_t* from, std::size_t* to) {
    while (!m_done && m_readEnd < m_end) {
        if (m_stop.load(std::memory_order_relaxed) || (m_progress && m_progress->cancelled()))
            break;
        const std::size_t wanted = std::min(m_chunk, m_end - m_readEnd);
        char* into = room();
        const std::ptrdiff_t n = m_file.readAt(m_readEnd, into, wanted);
        if (n <= 0) {
            // A failure, or the file has shrunk since it was measured.
            m_error = n < 0 ? errno : 0;
            m_shrank = n == 0;
            m_textEnds = true;
            break;
        }
        // A short read counts as the end of the file. The bytes that did arrive are still handed
        // out, with done already set so that the feeder holds nothing back.
        if (std::size_t(n) < wanted) {
            m_shrank = true;
            m_textEnds = true;
            m_done = true;
        }
        *from = m_readEnd;
        m_readEnd += std::size_t(n);
        if (m_progress)
            m_progress->advance(std::size_t(n));
        const void* nul = m_stopAtNul ? std::memchr(into, 0, std::size_t(n)) : nullptr;
        if (nul) {
            // A NUL in the chunk's first byte leaves an empty chunk, still returned as true: the
            // feeder needs that call to scan the byte it held back before.
            m_readEnd = *from + std::size_t(static_cast<const char*>(nul) - into);
            m_textEnds = true;
            m_cutAtNul = true;
            m_done = true;
        }
        *to = m_readEnd;
        // Notes where the chunk starts, not the byte itself, and looks at nothing past a NUL.
        if (m_firstNonAscii == kNone && hasNonAscii(into, *to - *from))
            m_firstNonAscii = *from;
        return true;
    }
    m_done = true;
    return false;
}

void RangeReader::readAll() {
    std::size_t from, to;
    while (next(&from, &to)) {
    }
}

char* RangeReader::room() {
    if (m_text)
        return m_text + m_readEnd;
    // From offset 0 in chunks of 100, the second call moves bytes 96 to 99 to the front, sets the
    // base to 96 and reads byte 100 into slot 4.
    const std::size_t keep = std::min(kKeep, m_readEnd - m_begin);
    if (m_window.empty())
        m_window.resize(kKeep + m_chunk);
    if (keep > 0)
        std::memmove(m_window.data(), m_window.data() + (m_readEnd - m_base) - keep, keep);
    m_base = m_readEnd - keep;
    return m_window.data() + keep;
}

void Feeder::feedAll(RangeReader& reader, bool wholeEnd) {
    std::size_t from, to;
    while (!full && reader.next(&from, &to))
        feedChunk(reader, to, reader.done() || (wholeEnd && to == reader.end()));
}

void Feeder::feedChunk(const RangeReader& reader, std::size_t to, bool whole) {
    // The window's base moves with every chunk, so the scanner's view must be renewed before it is
    // fed.
    scanner.view(reader.data(), reader.base());
    const std::size_t upTo = whole ? to : to - 1;
    // When scanned already lies past this chunk's limit, the larger value gives an empty range
    // instead of one running backwards.
    full = !scanner.feed(scanned, std::max(scanned, upTo), to);
    scanned = std::max(scanned, upTo);
}

std::size_t halfOf(std::size_t size, std::size_t threshold) {
    return size >= threshold ? size / 2 : size;
}

TextRead whatWasRead(const QString& path, const RangeReader& first, const RangeReader& second,
                     bool secondRead) {
    if (const int error = first.error() ? first.error() : second.error())
        throw PlatformError::cannotOpen(path, systemReason(error));
    // Once the first range met the text's end, whatever the second one read lies beyond the text.
    const bool secondCounts = !first.textEnds() && secondRead;
    TextRead read;
    read.textEnd = secondCounts ? second.readEnd() : first.readEnd();
    read.shrank = first.shrank() || (secondCounts && second.shrank());
    read.cutAtNul = first.cutAtNul() || (secondCounts && second.cutAtNul());
    read.firstNonAscii = first.firstNonAscii();
    if (secondCounts)
        read.firstNonAscii = std::min(read.firstNonAscii, second.firstNonAscii());
    return read;
}
