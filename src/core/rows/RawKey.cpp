#include "core/rows/RawKey.h"

#include "core/split/Quoting.h"
#include "platform/CpuLevel.h"
#include "platform/TextCodec.h"

#include <algorithm>
#if QUORVEL_X86
#include <immintrin.h>
#endif

namespace {

char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? char(c | 0x20) : c;
}

bool foldsFromElsewhere(QChar c) {
    const char lower = c.unicode() < 0x80 ? lowerAscii(char(c.unicode())) : 0;
    return lower == 's' || lower == 'k';
}

// A key is made before the file's quotes are known: the characters any type may
// quote or escape with stay out of it.
bool usableInKey(QChar c, bool foldCase, bool signsInText) {
    if (c == QLatin1Char(Quoting::kQuote) || c == u'\'' || c == u'\\')
        return false;
    if (!foldCase)
        return true;
    return c.unicode() < 0x80 && !(signsInText && foldsFromElsewhere(c));
}

// Whether text holds a long s or a Kelvin sign.
bool holdsFoldingSigns(const char* text, std::size_t size, TextEncoding encoding) {
    if (encoding != TextEncoding::Utf8)
        return false;
    for (const char* sign : {"\xC5\xBF", "\xE2\x84\xAA"}) {
        if (findKey(text, 0, size, size, RawKey{QByteArray(sign), false}) < size)
            return true;
    }
    return false;
}

// The longest run of the text usable as a key, for text that holds the folding
// signs or not; nothing when there is none.
std::optional<RawKey> rawKeyFor(const QString& text, bool matchCase, TextEncoding encoding,
                                bool signsInText) {
    const bool fold = !matchCase;
    qsizetype bestStart = 0, bestLength = 0, start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && usableInKey(text[i], fold, signsInText))
            continue;
        if (i - start > bestLength) {
            bestStart = start;
            bestLength = i - start;
        }
        start = i + 1;
    }
    if (bestLength == 0)
        return std::nullopt;
    const QString run = text.mid(bestStart, bestLength);
    const auto bytes = encodeText(fold ? run.toLower() : run, encoding);
    if (!bytes || bytes->isEmpty())
        return std::nullopt;
    return RawKey{*bytes, fold};
}

} // namespace

bool RawKey::matchesAt(const char* at) const {
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if ((foldCase ? lowerAscii(at[i]) : at[i]) != bytes[i])
            return false;
    }
    return true;
}

namespace {

// The last place where a key of m bytes may begin.
std::size_t lastStart(std::size_t startsBefore, std::size_t end, std::size_t m) {
    return std::min(startsBefore - 1, end - m);
}

[[maybe_unused]] char foldBit(const RawKey& key, char c) {
    return char(key.foldCase && c >= 'a' && c <= 'z' ? 0x20 : 0);
}

// Every place tried one by one: the plain search, and the end of the others.
std::size_t findKeyPlain(const char* text, std::size_t p, std::size_t last, std::size_t end,
                         const RawKey& key) {
    for (; p <= last; ++p) {
        if (key.matchesAt(text + p))
            return p;
    }
    return end;
}

#if QUORVEL_X86

// Where key begins among the places in [p, p + 31] that mask marks; end when
// none of them.
std::size_t matchAmong(const char* text, std::size_t p, std::uint32_t mask, std::size_t end,
                       const RawKey& key) {
    for (; mask; mask &= mask - 1) {
        const std::size_t at = p + std::size_t(__builtin_ctz(mask));
        if (key.matchesAt(text + at))
            return at;
    }
    return end;
}

// Sixteen places are tried at a time on the key's first and last bytes; the
// rest one by one.
std::size_t findKeySse2(const char* text, std::size_t p, std::size_t last, std::size_t end,
                        const RawKey& key) {
    const auto m = std::size_t(key.bytes.size());
    const char firstByte = key.bytes[0], finalByte = key.bytes[qsizetype(m) - 1];
    const __m128i first = _mm_set1_epi8(firstByte);
    const __m128i firstFold = _mm_set1_epi8(foldBit(key, firstByte));
    const __m128i final = _mm_set1_epi8(finalByte);
    const __m128i finalFold = _mm_set1_epi8(foldBit(key, finalByte));
    for (; p + 15 <= last; p += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + p));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + p + m - 1));
        const auto mask = std::uint32_t(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(a, firstFold), first),
                                            _mm_cmpeq_epi8(_mm_or_si128(b, finalFold), final))));
        if (const std::size_t at = matchAmong(text, p, mask, end, key); at < end)
            return at;
    }
    return findKeyPlain(text, p, last, end, key);
}

__attribute__((target("avx2"))) std::size_t
findKeyAvx2(const char* text, std::size_t p, std::size_t last, std::size_t end, const RawKey& key) {
    const auto m = std::size_t(key.bytes.size());
    const char firstByte = key.bytes[0], finalByte = key.bytes[qsizetype(m) - 1];
    const __m256i first = _mm256_set1_epi8(firstByte);
    const __m256i firstFold = _mm256_set1_epi8(foldBit(key, firstByte));
    const __m256i final = _mm256_set1_epi8(finalByte);
    const __m256i finalFold = _mm256_set1_epi8(foldBit(key, finalByte));
    for (; p + 31 <= last; p += 32) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + p));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text + p + m - 1));
        const auto mask = std::uint32_t(_mm256_movemask_epi8(
            _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_or_si256(a, firstFold), first),
                             _mm256_cmpeq_epi8(_mm256_or_si256(b, finalFold), final))));
        if (const std::size_t at = matchAmong(text, p, mask, end, key); at < end)
            return at;
    }
    return findKeySse2(text, p, last, end, key);
}

#endif // QUORVEL_X86

} // namespace

std::size_t findKey(const char* text, std::size_t from, std::size_t startsBefore, std::size_t end,
                    const RawKey& key) {
    const auto m = std::size_t(key.bytes.size());
    if (end < from + m || startsBefore <= from)
        return end;
    const std::size_t last = lastStart(startsBefore, end, m);
    return atLevel([&]([[maybe_unused]] auto level) {
#if QUORVEL_X86
        if constexpr (level >= CpuLevel::Avx2)
            return findKeyAvx2(text, from, last, end, key);
        else if constexpr (level >= CpuLevel::Baseline)
            return findKeySse2(text, from, last, end, key);
        else
#endif
            return findKeyPlain(text, from, last, end, key);
    });
}

RawKeys::RawKeys(const QString& text, bool matchCase, TextEncoding encoding)
    : m_key(rawKeyFor(text, matchCase, encoding, false)) {
    // Text holding a long s or a Kelvin sign needs a key that leaves s and k out.
    m_checkSigns = !matchCase && m_key && encoding == TextEncoding::Utf8 &&
                   std::any_of(text.begin(), text.end(), foldsFromElsewhere);
    if (m_checkSigns)
        m_signKey = rawKeyFor(text, matchCase, encoding, true);
}

const RawKey* RawKeys::keyFor(const RowBlock& block) const {
    if (m_checkSigns && block.size() &&
        holdsFoldingSigns(block.text, block.records.back().end, block.encoding))
        return m_signKey ? &*m_signKey : nullptr;
    return m_key ? &*m_key : nullptr;
}
