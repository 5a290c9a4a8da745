#pragma once

// The first stage of a load: reading a range of the file in pieces, and handing
// each piece to a scanner while it is still in the processor's cache.

#include "core/load/LineScanner.h"
#include "core/work/LoadProgress.h"

#include <atomic>
#include <cstddef>
#include <QString>
#include <vector>

class FileReader;

// A place in the text that is none.
inline constexpr std::size_t kNone = std::size_t(-1);

// Reads one range of the file a chunk at a time, noting the first NUL (where
// the text ends) and the first chunk with a byte above 0x7F. The chunks land in
// the text at their own offsets when there is a text in memory; otherwise in a
// window reused from chunk to chunk that keeps the last bytes of the one before.
class RangeReader {
public:
    // Bytes of one chunk kept in front of the next: a CR's LF, and the start of a
    // UTF-8 sequence cut by the chunk's end.
    static constexpr std::size_t kKeep = 4;

    // Chunks are small enough to be scanned while they are still in the cache.
    // Reading stops early once stop is set or progress is cancelled.
    RangeReader(const FileReader& file, char* text, std::size_t begin, std::size_t end,
                std::size_t chunk, LoadProgress* progress, const std::atomic<bool>& stop);

    // UTF-16 text holds NUL bytes that do not end it.
    void setStopAtNul(bool stopAtNul) { m_stopAtNul = stopAtNul; }

    // The next chunk [*from, *to), cut at a NUL. False when the range is done.
    bool next(std::size_t* from, std::size_t* to);
    // Reads the rest of the range.
    void readAll();

    // Byte x of what has been read (the latest chunk and the kKeep bytes before
    // it) is data()[x - base()].
    const char* data() const { return m_text ? m_text : m_window.data(); }
    std::size_t base() const { return m_text ? 0 : m_base; }
    std::size_t end() const { return m_end; }

    // Where the text read so far ends.
    std::size_t readEnd() const { return m_readEnd; }
    // Whether the text ends within the range: at a NUL, or where the file did.
    bool textEnds() const { return m_textEnds; }
    // Whether no more is to come from this range.
    bool done() const { return m_done; }
    std::size_t firstNonAscii() const { return m_firstNonAscii; }
    int error() const { return m_error; }
    // Whether the text ends at a NUL, or because the file ended before its size.
    bool cutAtNul() const { return m_cutAtNul; }
    bool shrank() const { return m_shrank; }

private:
    char* room();

    const FileReader& m_file;
    char* m_text;
    std::size_t m_begin;
    std::size_t m_end;
    std::size_t m_chunk;
    LoadProgress* m_progress;
    const std::atomic<bool>& m_stop;
    std::size_t m_readEnd;
    std::size_t m_base;
    std::vector<char> m_window;
    std::size_t m_firstNonAscii = kNone;
    int m_error = 0;
    bool m_stopAtNul = true;
    bool m_cutAtNul = false;
    bool m_shrank = false;
    bool m_textEnds = false;
    bool m_done = false;
};

// Feeds a scanner what a reader reads, chunk after chunk. The scan stops one
// byte short of what has been read, so that a CR can see whether an LF follows,
// unless the text ends there (or, with wholeEnd, the range does).
struct Feeder {
    PieceScanner& scanner;
    std::size_t scanned = 0;
    bool full = false; // the line limit was reached

    void feedAll(RangeReader& reader, bool wholeEnd);
    void feedChunk(const RangeReader& reader, std::size_t to, bool whole);
};

// The two ranges of a file that are read at once: the first half and the rest,
// or the whole file in one below threshold bytes.
std::size_t halfOf(std::size_t size, std::size_t threshold);

// What the two ranges of a file read at once found of its text: where it ends
// (the second range counts only when the first did not end the text), how it was
// cut short, and its first byte beyond ASCII (kNone for none).
struct TextRead {
    std::size_t textEnd = 0;
    std::size_t firstNonAscii = kNone;
    bool shrank = false;
    bool cutAtNul = false;
};
// What first and second read; secondRead is whether there was a second range.
// Throws PlatformError for path when either failed to read.
TextRead whatWasRead(const QString& path, const RangeReader& first, const RangeReader& second,
                     bool secondRead);
