/*
 * Finds line starts in raw bytes, forwards and backwards. nextBreak and afterBreak together step
 * over one line, which pastLines repeats, while lastLinesStart walks back from the end with
 * breakBefore.
 */
#include "core/split/LineBreaks.h"

#include "platform/CpuLevel.h"

#include <bit>
#if QUORVEL_X86
#include <emmintrin.h>
#endif

std::size_t nextBreak(const char* text, std::size_t from, std::size_t end) {
    std::size_t i = from;
#if QUORVEL_X86
    // Sixteen bytes at a time while a whole block fits; the plain loop below takes the tail, or
    // everything when SSE2 is not allowed.
    for (const bool sse2 = sse2Allowed(); sse2 && i + 16 <= end; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
        const unsigned m = unsigned(_mm_movemask_epi8(_mm_or_si128(
            _mm_cmpeq_epi8(v, _mm_set1_epi8('\r')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\n')))));
        // Bit k of m stands for byte k of the block, so the lowest set bit is the first break.
        if (m)
            return i + std::size_t(std::countr_zero(m));
    }
#endif
    for (; i < end; ++i) {
        if (text[i] == '\r' || text[i] == '\n')
            return i;
    }
    return end;
}

std::size_t afterBreak(const char* text, std::size_t br, std::size_t end) {
    if (br >= end)
        return end;
    std::size_t next = br + 1;
    if (text[br] == '\r' && next < end && text[next] == '\n')
        ++next;
    return next;
}

std::size_t pastLines(const char* text, std::size_t from, std::size_t end, int lines) {
    for (int n = 0; n < lines && from < end; ++n)
        from = lineStartAfter(text, from, end);
    return from;
}

namespace {

// Where the break that ends at end starts (CR LF is one break); end when the
// text does not end in a break.
std::size_t breakBefore(const char* text, std::size_t begin, std::size_t end) {
    if (end > begin && text[end - 1] == '\n')
        return end - 1 > begin && text[end - 2] == '\r' ? end - 2 : end - 1;
    return end > begin && text[end - 1] == '\r' ? end - 1 : end;
}

} // namespace

std::size_t lastLinesStart(const char* text, std::size_t begin, std::size_t end, int lines) {
    // In "a LF b LF" with lines = 1 the closing break puts lineEnd at 3, and start walks back from
    // there to 2, where b stands.
    std::size_t lineEnd = breakBefore(text, begin, end);
    std::size_t start = end;
    for (int n = 0; n < lines && start > begin; ++n) {
        start = lineEnd;
        while (start > begin && text[start - 1] != '\r' && text[start - 1] != '\n')
            --start;
        lineEnd = breakBefore(text, begin, start);
    }
    return start;
}
