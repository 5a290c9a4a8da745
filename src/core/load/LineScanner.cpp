// The scanners in one file (about 550 lines): each instruction level's Ops
// stands beside the others, so that a change to one step is made, and seen, at
// every level; the kernels are built from them here and nowhere else.
#include "core/load/LineScanner.h"

#include "core/split/LineBreaks.h"
#include "core/split/Quoting.h"
#include "core/work/LoadProgress.h"
#include "platform/CpuLevel.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <tuple>
#if QUORVEL_X86
#include <immintrin.h>
#endif
#include <utility>

namespace {

// From how many fields a line on, fields are measured a run at once: on lines
// of 7 fields that is slower than one at a time, on lines of 27 a quarter faster.
constexpr std::size_t kPackingFields = 12;
constexpr std::size_t kProgressStep = std::size_t(4) << 20;

// Where the delimiters, breaks, quotes and (for UTF-8) continuation bytes and
// four-byte leads stand among 64 bytes, a bit each.
struct BlockMasks {
    std::uint64_t delimiters = 0;
    std::uint64_t breaks = 0;
    std::uint64_t quotes = 0;
    std::uint64_t escapes = 0; // only where quotes are escaped
    std::uint64_t continuation = 0;
    std::uint64_t fourByte = 0;
};

// Bit i set when an odd number of bits 0..i of x are set.
std::uint64_t prefixXorOf(std::uint64_t x) {
    x ^= x << 1;
    x ^= x << 2;
    x ^= x << 4;
    x ^= x << 8;
    x ^= x << 16;
    x ^= x << 32;
    return x;
}

// Whether counting a block's quotes might read them otherwise than the quoting
// rule does (see OneByteDelimiterScanner). inside is set from each opening quote
// up to its closing one; boundAtEnd and closedAtEnd tell about the byte before
// the block, and boundAtEnd is moved on to its last byte.
inline bool quotesUnsure(const BlockMasks& m, std::uint64_t valid, std::size_t len,
                         std::uint64_t quotes, std::uint64_t inside, bool breaksInQuotes,
                         bool& boundAtEnd, bool closedAtEnd) {
    const std::uint64_t closing = quotes & ~inside;
    const std::uint64_t opening = quotes & inside;
    const std::uint64_t bounds = (m.delimiters | m.breaks) & valid & ~quotes;
    const std::uint64_t last = std::uint64_t(1) << (len - 1);
    // An opening quote follows a delimiter, a break or the closing quote of a
    // pair; a closing quote is followed by one of the first two or the opening
    // quote of a pair (the block's last byte by the next block's first).
    const std::uint64_t follows = ((bounds | closing) << 1) | std::uint64_t(boundAtEnd);
    const std::uint64_t followed = (bounds | opening) >> 1;
    std::uint64_t unsure = (opening & ~follows) | (closing & ~followed & ~last);
    if (closedAtEnd && !((bounds | opening) & 1))
        unsure |= 1;
    if (breaksInQuotes)
        unsure |= m.breaks & valid & inside;
    boundAtEnd = ((bounds | closing) & last) != 0;
    return unsure != 0;
}

// Where quotes are escaped, whether counting them might read a block otherwise
// than the rule does: an escape inside quoted text, or a quote that closes right
// before one that opens (which the rule reads as two ordinary quotes inside).
inline bool escapesUnsure(const BlockMasks& m, std::uint64_t valid, std::uint64_t quotes,
                          std::uint64_t inside, bool closedAtEnd) {
    const std::uint64_t closing = quotes & ~inside;
    const std::uint64_t opening = quotes & inside;
    const std::uint64_t pairs = opening & ((closing << 1) | std::uint64_t(closedAtEnd));
    return ((m.escapes & valid & inside) | pairs) != 0;
}

// The scan's steps in plain C++, a byte at a time: the reference every other
// level is compared with, and the scan on processors other than x86.
struct PortableOps {
    template <bool countUtf8, bool quoted>
    static BlockMasks classify(const char* p, char delimiter, Quoting::Rule q) {
        BlockMasks m;
        for (int i = 0; i < 64; ++i) {
            const char c = p[i];
            const std::uint64_t bit = std::uint64_t(1) << i;
            if (c == delimiter)
                m.delimiters |= bit;
            if (c == '\r' || c == '\n')
                m.breaks |= bit;
            if constexpr (quoted) {
                if (c == q.quote)
                    m.quotes |= bit;
                if (c == q.escape && !q.doubled())
                    m.escapes |= bit;
            }
            if constexpr (countUtf8) {
                // Continuation bytes 0x80..0xBF, and leads 0xF0..0xFF of four-byte sequences.
                const auto byte = static_cast<unsigned char>(c);
                if (byte >= 0x80 && byte < 0xC0)
                    m.continuation |= bit;
                if (byte >= 0xF0)
                    m.fourByte |= bit;
            }
        }
        return m;
    }
    static int bits(std::uint64_t x) { return bitCount(x); }
    static std::uint64_t below(std::uint64_t x, std::size_t bit) {
        return x & ((std::uint64_t(1) << bit) - 1);
    }
    static std::uint64_t prefixXor(std::uint64_t x) { return prefixXorOf(x); }
    static constexpr bool packsFields = false;
};

#if QUORVEL_X86

// The scan's steps as every x86-64 processor can take them: 16 bytes compared
// at a time, bits counted in arithmetic.
struct BaselineOps : PortableOps {
    template <bool countUtf8, bool quoted>
    static BlockMasks classify(const char* p, char delimiter, Quoting::Rule q) {
        BlockMasks m;
        for (int k = 0; k < 4; ++k) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
            const auto bits = [&](__m128i hits) {
                return std::uint64_t(unsigned(_mm_movemask_epi8(hits))) << (16 * k);
            };
            const auto equal = [&](char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); };
            m.delimiters |= bits(equal(delimiter));
            m.breaks |= bits(_mm_or_si128(equal('\r'), equal('\n')));
            if constexpr (quoted) {
                m.quotes |= bits(equal(q.quote));
                if (!q.doubled())
                    m.escapes |= bits(equal(q.escape));
            }
            if constexpr (countUtf8) {
                // Continuation bytes 0x80..0xBF, and leads 0xF0..0xF4 of four-byte sequences.
                m.continuation |= bits(_mm_cmplt_epi8(v, _mm_set1_epi8(char(-64))));
                m.fourByte |= bits(_mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(char(-17))),
                                                 _mm_cmplt_epi8(v, _mm_setzero_si128())));
            }
        }
        return m;
    }
};

struct PopcntOps : BaselineOps {
    [[gnu::target("popcnt")]] static int bits(std::uint64_t x) { return __builtin_popcountll(x); }
};

// Bits below bit and a prefix XOR in one instruction each.
struct Avx2Ops : PopcntOps {
    template <bool countUtf8, bool quoted>
    [[gnu::target("avx2")]] static BlockMasks classify(const char* p, char delimiter,
                                                       Quoting::Rule q) {
        BlockMasks m;
        for (int k = 0; k < 2; ++k) {
            const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * k));
            const int shift = 32 * k;
            m.delimiters |= bitsOf(_mm256_cmpeq_epi8(v, _mm256_set1_epi8(delimiter)), shift);
            m.breaks |= bitsOf(_mm256_or_si256(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('\r')),
                                               _mm256_cmpeq_epi8(v, _mm256_set1_epi8('\n'))),
                               shift);
            if constexpr (quoted) {
                m.quotes |= bitsOf(_mm256_cmpeq_epi8(v, _mm256_set1_epi8(q.quote)), shift);
                if (!q.doubled())
                    m.escapes |= bitsOf(_mm256_cmpeq_epi8(v, _mm256_set1_epi8(q.escape)), shift);
            }
            if constexpr (countUtf8) {
                m.continuation |= bitsOf(_mm256_cmpgt_epi8(_mm256_set1_epi8(char(-64)), v), shift);
                m.fourByte |=
                    bitsOf(_mm256_and_si256(_mm256_cmpgt_epi8(v, _mm256_set1_epi8(char(-17))),
                                            _mm256_cmpgt_epi8(_mm256_setzero_si256(), v)),
                           shift);
            }
        }
        return m;
    }
    [[gnu::target("avx2")]] static std::uint64_t bitsOf(__m256i hits, int shift) {
        return std::uint64_t(std::uint32_t(_mm256_movemask_epi8(hits))) << shift;
    }
    [[gnu::target("bmi2")]] static std::uint64_t below(std::uint64_t x, std::size_t bit) {
        return _bzhi_u64(x, unsigned(bit));
    }
    [[gnu::target("pclmul")]] static std::uint64_t prefixXor(std::uint64_t x) {
        const __m128i ones = _mm_set1_epi8(char(-1));
        return std::uint64_t(
            _mm_cvtsi128_si64(_mm_clmulepi64_si128(_mm_cvtsi64_si128(std::int64_t(x)), ones, 0)));
    }
};

struct Avx512Ops : Avx2Ops {
    template <bool countUtf8, bool quoted>
    [[gnu::target("avx512f,avx512bw")]] static BlockMasks classify(const char* p, char delimiter,
                                                                   Quoting::Rule q) {
        BlockMasks m;
        const __m512i v = _mm512_loadu_si512(p);
        m.delimiters = _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(delimiter));
        m.breaks = _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8('\r')) |
                   _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8('\n'));
        if constexpr (quoted) {
            m.quotes = _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(q.quote));
            if (!q.doubled())
                m.escapes = _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(q.escape));
        }
        if constexpr (countUtf8) {
            m.continuation = _mm512_cmplt_epi8_mask(v, _mm512_set1_epi8(char(-64)));
            m.fourByte = _mm512_cmpgt_epi8_mask(v, _mm512_set1_epi8(char(-17))) &
                         _mm512_cmplt_epi8_mask(v, _mm512_setzero_si512());
        }
        return m;
    }
};

// For lines of many fields: runs of more than three fields are measured at once.
struct Avx512PackingOps : Avx512Ops {
    static constexpr bool packsFields = true;

    // The fields after the first are measured at once: the places of their
    // delimiters are packed into bytes, and so are the places of the delimiters
    // before them, one apart; the differences are the fields' lengths, which
    // raise the widest eight columns at a time.
    [[gnu::target(
        "avx512f,avx512bw,avx512vbmi2,bmi,bmi2,popcnt")]] static std::pair<std::size_t, std::size_t>
    measureRun(std::int64_t* widest, std::size_t field, std::size_t fieldStart, std::size_t block,
               std::uint64_t run) {
        const std::uint64_t rest = run & (run - 1);
        const int ended = __builtin_popcountll(run);
        const auto first = std::size_t(std::countr_zero(run));
        const auto length = std::int64_t(block + first - fieldStart);
        if (length > widest[field - 1])
            widest[field - 1] = length;
        alignas(64) static constexpr std::uint8_t places[64] = {
            0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
            22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43,
            44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63};
        const __m512i place = _mm512_load_si512(places);
        const __m512i before = _mm512_maskz_compress_epi8(run, place);
        const __m512i after = _mm512_maskz_compress_epi8(rest, place);
        const __m512i lengths =
            _mm512_sub_epi8(_mm512_sub_epi8(after, before), _mm512_set1_epi8(1));
        for (int k = 0; k + 1 < ended; k += 8) {
            const auto lanes = __mmask8(_bzhi_u32(0xFF, unsigned(ended - 1 - k)));
            std::int64_t* slot = widest + field + k;
            // Lengths k..k+7 moved to the bottom, each widened to 64 bits.
            const __m512i eight =
                _mm512_maskz_permutexvar_epi64(0xFF, _mm512_set1_epi64(k / 8), lengths);
            const __m512i measured =
                _mm512_maskz_cvtepu8_epi64(lanes, _mm512_maskz_extracti32x4_epi32(0xF, eight, 0));
            const __m512i known = _mm512_maskz_loadu_epi64(lanes, slot);
            _mm512_mask_storeu_epi64(slot, lanes, _mm512_maskz_max_epi64(lanes, known, measured));
        }
        return {field + std::size_t(ended), block + std::size_t(63 - std::countl_zero(run)) + 1};
    }
};

#endif // QUORVEL_X86

} // namespace

template <bool countUtf8, bool quoted>
void OneByteDelimiterScanner<countUtf8, quoted>::start(std::size_t begin) {
    m_fieldStart = begin;
    m_fieldAdjust = m_adjustBase;
    m_fourByteAtEnd = 0;
    m_field = 1;
    m_pendingStart = begin;
    m_lineOpen = false;
    m_boundAtEnd = true;
}

// The scan's loop, built once for each level of the processor, every step
// inlined so that it runs in that level's instructions.
struct ScanKernels {
    template <class Scanner>
    static bool portable(Scanner& s, std::size_t from, std::size_t to, std::size_t limit) {
        return s.template feedWith<PortableOps>(from, to, limit);
    }
#if QUORVEL_X86
    template <class Scanner>
    static bool baseline(Scanner& s, std::size_t from, std::size_t to, std::size_t limit) {
        return s.template feedWith<BaselineOps>(from, to, limit);
    }
    template <class Scanner>
    [[gnu::target("popcnt"), gnu::flatten]] static bool popcnt(Scanner& s, std::size_t from,
                                                               std::size_t to, std::size_t limit) {
        return s.template feedWith<PopcntOps>(from, to, limit);
    }
    template <class Scanner>
    [[gnu::target("popcnt,avx2,bmi,bmi2,pclmul"), gnu::flatten]] static bool
    avx2(Scanner& s, std::size_t from, std::size_t to, std::size_t limit) {
        return s.template feedWith<Avx2Ops>(from, to, limit);
    }
    template <class Scanner>
    [[gnu::target("popcnt,avx2,bmi,bmi2,pclmul,avx512f,avx512bw,avx512vbmi2"),
      gnu::flatten]] static bool
    avx512(Scanner& s, std::size_t from, std::size_t to, std::size_t limit) {
        return s.template feedWith<Avx512Ops>(from, to, limit);
    }
    template <class Scanner>
    [[gnu::target("popcnt,avx2,bmi,bmi2,pclmul,avx512f,avx512bw,avx512vbmi2"),
      gnu::flatten]] static bool
    avx512Packing(Scanner& s, std::size_t from, std::size_t to, std::size_t limit) {
        return s.template feedWith<Avx512PackingOps>(from, to, limit);
    }
#endif
};

template <bool countUtf8, bool quoted>
bool OneByteDelimiterScanner<countUtf8, quoted>::feed(std::size_t from, std::size_t to,
                                                      std::size_t limit) {
    return atLevel([&]([[maybe_unused]] auto level) {
#if QUORVEL_X86
        if constexpr (level == CpuLevel::Avx512) {
            // Packing the fields of a run pays only where lines have many of them.
            return m_mostFields >= kPackingFields
                       ? ScanKernels::avx512Packing(*this, from, to, limit)
                       : ScanKernels::avx512(*this, from, to, limit);
        } else if constexpr (level == CpuLevel::Avx2) {
            return ScanKernels::avx2(*this, from, to, limit);
        } else if constexpr (level == CpuLevel::Popcnt) {
            return ScanKernels::popcnt(*this, from, to, limit);
        } else if constexpr (level == CpuLevel::Baseline) {
            return ScanKernels::baseline(*this, from, to, limit);
        } else
#endif
        {
            return ScanKernels::portable(*this, from, to, limit);
        }
    });
}

template <bool countUtf8, bool quoted>
template <class Ops>
bool OneByteDelimiterScanner<countUtf8, quoted>::feedWith(std::size_t from, std::size_t to,
                                                          std::size_t limit) {
    constexpr bool adjusts = countUtf8 || quoted;
    // Once unsure the scan stops, but the text is still read to its end (where
    // it ends counts even for a scan that began in the wrong place).
    if (from >= to || m_out.unsure)
        return true;
    if (quoted && m_delimiter == m_quoting.quote) {
        m_out.unsure = true; // quotes that split fields are for the rule to read
        return true;
    }
    if (m_pendingStart < to) {
        if (!m_out.addLine(m_pendingStart))
            return false;
        m_pendingStart = SIZE_MAX;
        m_lineOpen = true;
    }
    // The state lives in locals while the loop runs, so the compiler keeps it in
    // registers instead of reloading it after every store to the widths. Fields
    // past the measured columns are measured into spare slots, so that the loop
    // over a line's delimiters has no branch but its own.
    m_widths.assign(m_out.widest.begin(), m_out.widest.end());
    m_widths.resize(m_widths.size() + 64);
    std::int64_t* const widest = m_widths.data();
    const std::size_t columns = std::size_t(m_columns);
    std::int64_t adjustBase = m_adjustBase;
    std::size_t fieldStart = m_fieldStart;
    std::int64_t fieldAdjust = m_fieldAdjust;
    std::size_t field = m_field;
    std::size_t lfToSkip = m_lfToSkip;
    std::uint64_t inQuote = m_inQuote;
    bool closedAtEnd = m_closedAtEnd;
    bool boundAtEnd = m_boundAtEnd;
    bool lineOpen = m_lineOpen;
    bool ok = true;

    std::uint64_t fourByteAtEnd = m_fourByteAtEnd;
    std::size_t mostFields = m_mostFields;
    alignas(64) char padded[64];
    for (std::size_t block = from; block < to && ok; block += 64) {
        const std::size_t len = std::min<std::size_t>(64, to - block);
        const char* p = m_data + (block - m_base);
        std::uint64_t valid = ~std::uint64_t(0);
        if (len < 64) {
            std::memset(padded, 0, sizeof padded);
            std::memcpy(padded, p, len);
            p = padded;
            valid = (std::uint64_t(1) << len) - 1;
        }
        const BlockMasks m = Ops::template classify<countUtf8, quoted>(p, m_delimiter, m_quoting);
        std::uint64_t breaks = m.breaks & valid;
        // Bytes that show no character of their own: continuation bytes, but for
        // the first after a four-byte lead (such a sequence shows as two UTF-16
        // units), and quotes, but for the second of a doubled pair inside quotes
        // (which shows as one quote).
        std::uint64_t hidden = 0;
        if constexpr (countUtf8) {
            const std::uint64_t fourByte = m.fourByte & valid;
            hidden = m.continuation & valid & ~((fourByte << 1) | fourByteAtEnd);
            fourByteAtEnd = (fourByte >> (len - 1)) & 1;
        }
        std::uint64_t inside = 0;
        std::uint64_t quotes = 0;
        if constexpr (quoted) {
            quotes = m.quotes & valid;
            // Set from an opening quote up to, not including, its closing one.
            inside = Ops::prefixXor(quotes) ^ inQuote;
            const std::uint64_t closing = quotes & ~inside;
            if (quotesUnsure(m, valid, len, quotes, inside, m_breaksInQuotesUnsure, boundAtEnd,
                             closedAtEnd) ||
                (!m_quoting.doubled() && escapesUnsure(m, valid, quotes, inside, closedAtEnd))) {
                m_out.unsure = true;
                break;
            }
            hidden |= quotes & ~((closing << 1) | std::uint64_t(closedAtEnd));
            inQuote = std::uint64_t(0) - ((inside >> (len - 1)) & 1);
            closedAtEnd = (closing >> (len - 1)) & 1;
            breaks &= ~inside;
        }
        // Without a delimiter the LF stands in for one; a break is never a delimiter.
        std::uint64_t delimiters = m.delimiters & valid & ~breaks & ~inside;
        if constexpr (quoted) // nor is a quote, should the delimiter be one
            delimiters &= ~(m.breaks & valid) & ~quotes;
        // The length of the field that ends at bit: its start up to there, less
        // the bytes that do not make a character of their own.
        const auto lengthTo = [&](std::size_t bit, std::int64_t& adjust) {
            const std::int64_t bytes = std::int64_t(block + bit - fieldStart);
            if constexpr (!adjusts)
                return bytes;
            adjust = adjustBase + Ops::bits(Ops::below(hidden, bit));
            return bytes - (adjust - fieldAdjust);
        };
        for (;;) {
            // The delimiters before the next break belong to the line that is open.
            const std::uint64_t beforeBreak = breaks ? (breaks & (0 - breaks)) - 1 : ~breaks;
            std::uint64_t inLine = delimiters & beforeBreak;
            delimiters ^= inLine;
            // Up to 64 fields past the measured ones land in the spare slots.
            field = std::min(field, columns + 1);
            // Many fields in a row are measured at once, where the processor can.
            if constexpr (Ops::packsFields && !adjusts) {
                if (Ops::bits(inLine) > 3) {
                    std::tie(field, fieldStart) =
                        Ops::measureRun(widest, field, fieldStart, block, inLine);
                    inLine = 0;
                }
            }
            while (inLine) {
                const std::size_t bit = std::size_t(std::countr_zero(inLine));
                inLine &= inLine - 1;
                std::int64_t adjust = 0;
                const std::int64_t length = lengthTo(bit, adjust);
                std::int64_t& w = widest[field - 1];
                if (length > w)
                    w = length;
                ++field;
                fieldStart = block + bit + 1;
                fieldAdjust = adjust;
            }
            if (!breaks)
                break;
            const std::size_t bit = std::size_t(std::countr_zero(breaks));
            breaks &= breaks - 1;
            const std::size_t pos = block + bit;
            if (pos == lfToSkip)
                continue;
            std::int64_t adjust = 0;
            const std::int64_t length = lengthTo(bit, adjust);
            if (field > 1 && field <= columns)
                widest[field - 1] = std::max(widest[field - 1], length);
            m_out.countFields(field);
            mostFields = std::max(mostFields, field);
            std::size_t next = pos + 1;
            if (p[bit] == '\r' && next < limit && m_data[next - m_base] == '\n') {
                lfToSkip = next;
                ++next;
                if (bit < 63)
                    breaks &= ~(std::uint64_t(2) << bit); // the LF of this CR LF
            }
            field = 1;
            fieldStart = next;
            fieldAdjust = adjust;
            lineOpen = false;
            if (next < to) {
                ok = m_out.addLine(next);
                lineOpen = ok;
                if (!ok)
                    break;
            } else {
                m_pendingStart = next;
            }
        }
        if constexpr (adjusts)
            adjustBase += Ops::bits(hidden);
    }
    std::copy_n(m_widths.begin(), columns, m_out.widest.begin());
    m_adjustBase = adjustBase;
    m_fieldStart = fieldStart;
    m_mostFields = mostFields;
    m_fieldAdjust = fieldAdjust;
    m_field = field;
    m_lfToSkip = lfToSkip;
    m_inQuote = inQuote;
    m_closedAtEnd = closedAtEnd;
    m_boundAtEnd = boundAtEnd;
    m_fourByteAtEnd = fourByteAtEnd;
    m_lineOpen = lineOpen;
    return ok;
}

template <bool countUtf8, bool quoted>
void OneByteDelimiterScanner<countUtf8, quoted>::finish(std::size_t end) {
    if (m_inQuote || m_out.unsure) {
        // Quoted text left open: which quote is a stray is for the rule to say.
        m_out.unsure = true;
        return;
    }
    if (m_lineOpen) {
        if (m_field > 1 && m_field <= std::size_t(m_columns)) {
            // The last field of the last line, as a break would close it.
            const std::int64_t length =
                std::int64_t(end - m_fieldStart) - (m_adjustBase - m_fieldAdjust);
            std::int64_t& w = m_out.widest[m_field - 1];
            w = std::max(w, length);
        }
        m_out.countFields(m_field);
    }
    m_lineOpen = false;
}

std::unique_ptr<PieceScanner> makePieceScanner(char delimiter, bool quoted, Quoting::Rule quoting,
                                               bool countUtf8, ScanOutput& out,
                                               bool breaksInQuotesUnsure) {
    if (quoted && countUtf8)
        return std::make_unique<OneByteDelimiterScanner<true, true>>(nullptr, delimiter, out,
                                                                     breaksInQuotesUnsure, quoting);
    if (quoted)
        return std::make_unique<OneByteDelimiterScanner<false, true>>(
            nullptr, delimiter, out, breaksInQuotesUnsure, quoting);
    if (countUtf8)
        return std::make_unique<OneByteDelimiterScanner<true, false>>(nullptr, delimiter, out);
    return std::make_unique<OneByteDelimiterScanner<false, false>>(nullptr, delimiter, out);
}

template class OneByteDelimiterScanner<true, false>;
template class OneByteDelimiterScanner<false, false>;
template class OneByteDelimiterScanner<true, true>;
template class OneByteDelimiterScanner<false, true>;

namespace {

// Indexes the records of [begin, end), which starts a record and ends the text or
// before another record, cutting each record the way cells are cut. Progress is
// reported as bytes scanned; the scan stops when the load is cancelled.
void scanAnyDelimiter(const char* text, std::size_t begin, std::size_t end, const SplitRule& rule,
                      TextEncoding encoding, ScanOutput& out, LoadProgress* progress) {
    const int columns = int(out.widest.size());
    std::vector<ByteSpan> spans(static_cast<std::size_t>(columns));
    std::size_t reported = begin;
    std::size_t at = begin;
    Quoting::ClosingMemo memo;
    while (at < end) {
        if (rule.passesOver(text, at, end)) {
            at = lineStartAfter(text, at, end);
            continue;
        }
        if (!out.addLine(at))
            return;
        const std::size_t stop = recordEnd(text, at, end, rule, nullptr, &memo);
        bool more = false;
        const int count = cutFields(text, {at, stop}, rule, columns, spans.data(), &more);
        for (int n = 1; n <= count; ++n) {
            std::int64_t& w = out.widest[std::size_t(n - 1)];
            w = std::max(
                w, std::int64_t(shownLength(text, spans[std::size_t(n - 1)], rule, encoding)));
        }
        out.countFields(more ? std::size_t(columns) + 1 : std::size_t(count));
        out.ordinaryQuotes += holdsOrdinaryQuotes(text, {at, stop}, rule);
        at = afterBreak(text, stop, end);
        if (progress && at - reported >= kProgressStep) {
            progress->advance(at - reported);
            reported = at;
            if (progress->cancelled())
                return;
        }
    }
    if (progress)
        progress->advance(end - reported);
}

template <bool countUtf8, bool quoted>
void scanOneByte(const char* text, std::size_t begin, std::size_t end, const SplitRule& rule,
                 ScanOutput& out, LoadProgress* progress) {
    OneByteDelimiterScanner<countUtf8, quoted> scanner(text, rule.delimiter.scanByte(), out,
                                                       rule.fields > 0, rule.quoting);
    scanner.start(begin);
    for (std::size_t from = begin; from < end;) {
        const std::size_t to = std::min(end, from + kProgressStep);
        if (!scanner.feed(from, to, end))
            return;
        if (progress) {
            progress->advance(to - from);
            if (progress->cancelled())
                return;
        }
        from = to;
    }
    scanner.finish(end);
}

template <bool countUtf8>
void scanOneByte(const char* text, std::size_t begin, std::size_t end, const SplitRule& rule,
                 ScanOutput& out, LoadProgress* progress) {
    if (rule.quoted)
        scanOneByte<countUtf8, true>(text, begin, end, rule, out, progress);
    else
        scanOneByte<countUtf8, false>(text, begin, end, rule, out, progress);
}

} // namespace

void scanRange(const char* text, std::size_t begin, std::size_t end, const SplitRule& rule,
               TextEncoding encoding, bool countUtf8, ScanOutput& out, LoadProgress* progress) {
    try {
        if (rule.delimiter.oneByte() && !rule.passesOverLines()) {
            if (countUtf8)
                scanOneByte<true>(text, begin, end, rule, out, progress);
            else
                scanOneByte<false>(text, begin, end, rule, out, progress);
            if (!out.unsure)
                return;
            out = out.afresh();
            out.unsure = true;
        }
        scanAnyDelimiter(text, begin, end, rule, encoding, out, progress);
    } catch (...) {
        out.error = std::current_exception();
    }
}
