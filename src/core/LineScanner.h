#pragma once

#include "core/DataFile.h"
#include "core/LineBreaks.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <vector>

class LoadProgress;

// What indexing a range of text yields: the start of each line, and for each
// column the widest field seen. tail[k - 1] is the widest last field of lines
// with exactly k fields, which stands in for every field after k.
struct ScanOutput {
    LineStarts starts;
    std::vector<std::int64_t> widest;
    std::vector<std::int64_t> tail;
    std::size_t lineLimit = SIZE_MAX;
    bool tooManyLines = false;
    std::exception_ptr error;

    explicit ScanOutput(int columns)
        : widest(std::size_t(columns), 0), tail(std::size_t(columns), 0) {}

    bool addLine(std::size_t start) {
        if (starts.size() >= lineLimit) {
            tooManyLines = true;
            return false;
        }
        starts.push(start);
        return true;
    }
};

// Indexes lines split at a one-byte delimiter, sixteen bytes compared at a time so
// that only delimiters and breaks are visited. The text can be fed in pieces as
// it arrives. With countUtf8, lengths are counted in characters of valid UTF-8
// (UTF-16 units: continuation bytes do not count, four-byte sequences count two);
// otherwise a byte is a character.
template <bool countUtf8> class OneByteDelimiterScanner {
public:
    OneByteDelimiterScanner(const char* text, char delimiter, ScanOutput& out)
        : m_text(text), m_delimiter(delimiter), m_out(out), m_columns(int(out.widest.size())) {}

    // Lines begin at begin.
    void start(std::size_t begin);

    // Scans [from, to). Bytes up to limit (> to, unless the text ends at to) have
    // been read, so a CR at to - 1 can tell whether an LF follows. False when the
    // line limit was reached.
    bool feed(std::size_t from, std::size_t to, std::size_t limit);

    // The text ends at end: closes its last line.
    void finish(std::size_t end);

private:
    const char* m_text;
    char m_delimiter;
    ScanOutput& m_out;
    int m_columns;
    std::int64_t m_adjustBase = 0; // continuation bytes minus four-byte leads so far
    std::size_t m_fieldStart = 0;
    std::int64_t m_fieldAdjust = 0;
    std::size_t m_field = 1; // past the measured columns, only that it is past them
    std::size_t m_lfToSkip = SIZE_MAX;
    std::size_t m_pendingStart = SIZE_MAX; // a line that begins where the fed text ends
    bool m_lineOpen = false;
    std::vector<std::int64_t> m_widths; // the widths while feed runs, then spare slots
};

extern template class OneByteDelimiterScanner<true>;
extern template class OneByteDelimiterScanner<false>;

// Indexes [begin, end) in one go with the scanner that suits the delimiter; stops
// early when the load is cancelled. What it throws is kept in out.error.
void scanRange(const char* text, std::size_t begin, std::size_t end,
               const DelimiterBytes& delimiter, TextEncoding encoding, bool countUtf8,
               ScanOutput& out, LoadProgress* progress);
