/*
 * Scans runs of bytes in SSE2 registers where sse2Allowed() permits, leaving the remainder to the
 * plain loops, which otherwise do the whole run. Both ways give the same answer for every length,
 * 0 included. wholeUtf8 needs no such pair, as it looks at three bytes at most.
 */
#include "core/load/ByteCounts.h"

#include "platform/CpuLevel.h"
#include "platform/TextCodec.h"

#include <cstring>

#if QUORVEL_X86
#include <emmintrin.h>
#endif

namespace {

bool hasNonAsciiPlain(const char* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        if (static_cast<unsigned char>(p[i]) >= 0x80)
            return true;
    }
    return false;
}

std::size_t countBytePlain(const char* p, std::size_t n, char byte) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < n; ++i)
        count += p[i] == byte;
    return count;
}

#if QUORVEL_X86
bool hasNonAsciiSse2(const char* p, std::size_t n) {
    std::size_t i = 0;
    __m128i acc = _mm_setzero_si128();
    for (; i + 64 <= n; i += 64) {
        const auto* q = reinterpret_cast<const __m128i*>(p + i);
        // Or-ing keeps any top bit seen, so one test after the loops covers all blocks; movemask
        // gathers exactly those top bits, set in bytes from 0x80 up.
        acc = _mm_or_si128(
            acc, _mm_or_si128(_mm_or_si128(_mm_loadu_si128(q), _mm_loadu_si128(q + 1)),
                              _mm_or_si128(_mm_loadu_si128(q + 2), _mm_loadu_si128(q + 3))));
    }
    for (; i + 16 <= n; i += 16)
        acc = _mm_or_si128(acc, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)));
    return _mm_movemask_epi8(acc) != 0 || hasNonAsciiPlain(p + i, n - i);
}

std::size_t countByteSse2(const char* p, std::size_t n, char byte) {
    std::size_t count = 0;
    std::size_t i = 0;
    const __m128i wanted = _mm_set1_epi8(byte);
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        // Each equal byte becomes 0xFF and so one set bit of the mask; counting bits counts
        // matches.
        count += std::size_t(bitCount(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, wanted)))));
    }
    return count + countBytePlain(p + i, n - i, byte);
}
#endif

} // namespace

bool hasNonAscii(const char* p, std::size_t n) {
#if QUORVEL_X86
    if (sse2Allowed())
        return hasNonAsciiSse2(p, n);
#endif
    return hasNonAsciiPlain(p, n);
}

std::size_t countByte(const char* p, std::size_t n, char byte) {
#if QUORVEL_X86
    if (sse2Allowed())
        return countByteSse2(p, n, byte);
#endif
    return countBytePlain(p, n, byte);
}

std::size_t wholeUtf8(const char* p, std::size_t n) {
    for (std::size_t back = 1; back <= 3 && back <= n; ++back) {
        const auto c = static_cast<unsigned char>(p[n - back]);
        if (c < 0x80)
            return n;
        if (c >= 0xC0) {
            // The lead byte tells the sequence's length. For 61 E2 82, back is 2 when E2 is met,
            // but it needs 3 bytes, so only 1 byte is whole.
            const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
            return length > back ? n - back : n;
        }
    }
    // Reached when n is 0 or the last bytes looked at are all continuation bytes, as at the end of
    // a complete four-byte sequence.
    return n;
}
