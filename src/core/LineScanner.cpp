#include "core/LineScanner.h"

#include "core/LineBreaks.h"
#include "core/LoadProgress.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <emmintrin.h>

namespace {

constexpr std::size_t kProgressStep = std::size_t(4) << 20;

__m128i load16(const char* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

unsigned breaksIn(__m128i v) {
    return unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r')),
                                                   _mm_cmpeq_epi8(v, _mm_set1_epi8('\n')))));
}

// Where the delimiters, breaks, quotes and (for UTF-8) continuation bytes and
// four-byte leads stand among 64 bytes, a bit each.
struct BlockMasks {
    std::uint64_t delimiters = 0;
    std::uint64_t breaks = 0;
    std::uint64_t quotes = 0;
    std::uint64_t continuation = 0;
    std::uint64_t fourByte = 0;
};

// Bit i set when an odd number of bits 0..i of x are set.
std::uint64_t prefixXor(std::uint64_t x) {
    x ^= x << 1;
    x ^= x << 2;
    x ^= x << 4;
    x ^= x << 8;
    x ^= x << 16;
    x ^= x << 32;
    return x;
}

template <bool countUtf8, bool quoted> BlockMasks classify(const char* p, __m128i vDelimiter) {
    BlockMasks m;
    for (int k = 0; k < 4; ++k) {
        const __m128i v = load16(p + 16 * k);
        const unsigned shift = unsigned(16 * k);
        m.delimiters |= std::uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, vDelimiter))))
                        << shift;
        m.breaks |= std::uint64_t(breaksIn(v)) << shift;
        if constexpr (quoted)
            m.quotes |=
                std::uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('"')))))
                << shift;
        if constexpr (countUtf8) {
            // Continuation bytes 0x80..0xBF, and leads 0xF0..0xF4 of four-byte sequences.
            const __m128i continuation = _mm_cmplt_epi8(v, _mm_set1_epi8(char(-64)));
            const __m128i fourByte = _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(char(-17))),
                                                   _mm_cmplt_epi8(v, _mm_setzero_si128()));
            m.continuation |= std::uint64_t(unsigned(_mm_movemask_epi8(continuation))) << shift;
            m.fourByte |= std::uint64_t(unsigned(_mm_movemask_epi8(fourByte))) << shift;
        }
    }
    return m;
}

} // namespace

template <bool countUtf8, bool quoted>
void OneByteDelimiterScanner<countUtf8, quoted>::start(std::size_t begin) {
    m_fieldStart = begin;
    m_fieldAdjust = m_adjustBase;
    m_field = 1;
    m_pendingStart = begin;
    m_lineOpen = false;
}

namespace {

// Whether the processor counts bits in one instruction: the scan then runs in a
// copy of its loop built to use it.
bool hasPopcnt() {
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("popcnt") != 0;
    }();
    return has;
}

// Set bits of x: with popcnt the processor's instruction, which the baseline the
// program is built for does not include, so it is written out.
template <bool popcnt> inline int setBits(std::uint64_t x) {
    if constexpr (popcnt) {
        std::uint64_t n;
        asm("popcnt %1, %0" : "=r"(n) : "r"(x));
        return int(n);
    } else {
        return bitCount(x);
    }
}

} // namespace

template <bool countUtf8, bool quoted>
bool OneByteDelimiterScanner<countUtf8, quoted>::feed(std::size_t from, std::size_t to,
                                                      std::size_t limit) {
    return hasPopcnt() ? feedWith<true>(from, to, limit) : feedWith<false>(from, to, limit);
}

template <bool countUtf8, bool quoted>
template <bool popcnt>
bool OneByteDelimiterScanner<countUtf8, quoted>::feedWith(std::size_t from, std::size_t to,
                                                          std::size_t limit) {
    constexpr bool adjusts = countUtf8 || quoted;
    if (from >= to)
        return true;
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
    bool lineOpen = m_lineOpen;
    bool ok = true;

    const __m128i vDelimiter = _mm_set1_epi8(m_delimiter);
    alignas(16) char padded[64];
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
        const BlockMasks m = classify<countUtf8, quoted>(p, vDelimiter);
        std::uint64_t breaks = m.breaks & valid;
        // Bytes that are no character of their own, and bytes that are two.
        std::uint64_t hidden = m.continuation;
        std::uint64_t doubled = m.fourByte;
        std::uint64_t inside = 0;
        std::uint64_t quotes = 0;
        if constexpr (quoted) {
            quotes = m.quotes & valid;
            if (m_literalQuote - block < len)
                quotes &= ~(std::uint64_t(1) << (m_literalQuote - block));
            // Set from an opening quote up to, not including, its closing one.
            inside = prefixXor(quotes) ^ inQuote;
            const std::uint64_t closing = quotes & ~inside;
            // The second quote of a doubled pair inside quotes shows as one quote.
            doubled |= quotes & ((closing << 1) | std::uint64_t(closedAtEnd));
            hidden |= quotes;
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
            const std::uint64_t below = (std::uint64_t(1) << bit) - 1;
            adjust =
                adjustBase + setBits<popcnt>(hidden & below) - setBits<popcnt>(doubled & below);
            return bytes - (adjust - fieldAdjust);
        };
        for (;;) {
            // The delimiters before the next break belong to the line that is open.
            const std::uint64_t beforeBreak = breaks ? (breaks & (0 - breaks)) - 1 : ~breaks;
            std::uint64_t inLine = delimiters & beforeBreak;
            delimiters ^= inLine;
            // Up to 64 fields past the measured ones land in the spare slots.
            field = std::min(field, columns + 1);
            while (inLine) {
                const std::size_t bit = std::size_t(std::countr_zero(inLine));
                inLine &= inLine - 1;
                std::int64_t adjust = 0;
                const std::int64_t length = lengthTo(bit, adjust);
                std::int64_t& w = widest[field - 1];
                w = std::max(w, length);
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
            adjustBase += setBits<popcnt>(hidden & valid) - setBits<popcnt>(doubled & valid);
    }
    std::copy_n(m_widths.begin(), columns, m_out.widest.begin());
    m_adjustBase = adjustBase;
    m_fieldStart = fieldStart;
    m_fieldAdjust = fieldAdjust;
    m_field = field;
    m_lfToSkip = lfToSkip;
    m_inQuote = inQuote;
    m_closedAtEnd = closedAtEnd;
    m_lineOpen = lineOpen;
    return ok;
}

template <bool countUtf8, bool quoted>
void OneByteDelimiterScanner<countUtf8, quoted>::finish(std::size_t end) {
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

std::unique_ptr<PieceScanner> makePieceScanner(char delimiter, bool quoted, bool countUtf8,
                                               ScanOutput& out, std::size_t literalQuote) {
    if (quoted && countUtf8)
        return std::make_unique<OneByteDelimiterScanner<true, true>>(nullptr, delimiter, out,
                                                                     literalQuote);
    if (quoted)
        return std::make_unique<OneByteDelimiterScanner<false, true>>(nullptr, delimiter, out,
                                                                      literalQuote);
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
void scanAnyDelimiter(const char* text, std::size_t begin, std::size_t end, SplitRule& rule,
                      TextEncoding encoding, ScanOutput& out, LoadProgress* progress) {
    const int columns = int(out.widest.size());
    std::vector<ByteSpan> spans(static_cast<std::size_t>(columns));
    std::size_t reported = begin;
    std::size_t at = begin;
    while (at < end) {
        if (rule.isComment(text, at, end)) {
            at = lineStartAfter(text, at, end);
            continue;
        }
        if (!out.addLine(at))
            return;
        const std::size_t stop = recordEndClosingQuotes(text, at, end, rule);
        bool more = false;
        const int count = cutFields(text, {at, stop}, rule, columns, spans.data(), &more);
        for (int n = 1; n <= count; ++n) {
            std::int64_t& w = out.widest[std::size_t(n - 1)];
            w = std::max(
                w, std::int64_t(shownLength(text, spans[std::size_t(n - 1)], rule, encoding)));
        }
        out.countFields(more ? std::size_t(columns) + 1 : std::size_t(count));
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
                                                       rule.literalQuote);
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

void scanRange(const char* text, std::size_t begin, std::size_t end, SplitRule& rule,
               TextEncoding encoding, bool countUtf8, ScanOutput& out, LoadProgress* progress) {
    try {
        if (rule.delimiter.oneByte() && rule.commentPrefix.isEmpty()) {
            if (countUtf8)
                scanOneByte<true>(text, begin, end, rule, out, progress);
            else
                scanOneByte<false>(text, begin, end, rule, out, progress);
            return;
        }
        scanAnyDelimiter(text, begin, end, rule, encoding, out, progress);
    } catch (...) {
        out.error = std::current_exception();
    }
}
