/*
 * Tells UTF-8 from Windows-1252 and converts text both ways. Detection and decoding both set a
 * cut-off last character aside through cutUtf8Tail, so a text accepted as UTF-8 for its valid
 * beginning is decoded on the same terms. cutUtf8Tail in turn asks isValidUtf8 whether the cut
 * character could still become valid. One table serves Windows-1252 in both directions, indexed
 * when decoding and searched when encoding. The functions share no changing state.
 */
#include "platform/TextCodec.h"

#include "platform/CpuLevel.h"

#include <algorithm>
#include <cstring>
#include <QStringDecoder>
#if QUORVEL_X86
#include <emmintrin.h>
#endif

namespace {

// Windows-1252 bytes 0x80..0x9F; the five bytes the code page leaves undefined
// map to the C1 control of the same value, as Windows itself does.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Reads exactly 16 bytes from p, at any alignment, so the caller must have that many left. Both
// branches test the top bit of every byte and give the same answer.
bool allAscii16(const unsigned char* p, [[maybe_unused]] bool sse2) {
#if QUORVEL_X86
    if (sse2)
        return _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))) == 0;
#endif
    std::uint64_t halves[2];
    std::memcpy(halves, p, 16);
    return ((halves[0] | halves[1]) & 0x8080808080808080u) == 0;
}

} // namespace

ByteOrderMark byteOrderMarkOf(QByteArrayView start) {
    if (start.startsWith("\xEF\xBB\xBF"))
        return ByteOrderMark::Utf8;
    if (start.startsWith("\xFF\xFE"))
        return ByteOrderMark::Utf16Le;
    if (start.startsWith("\xFE\xFF"))
        return ByteOrderMark::Utf16Be;
    return ByteOrderMark::None;
}

bool isValidUtf8(const char* data, std::size_t size) {
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    const auto* end = p + size;
    const bool sse2 = sse2Allowed();
    while (p < end) {
        // The length test must come first: it keeps the 16-byte read inside the buffer.
        if (end - p >= 16 && allAscii16(p, sse2)) {
            p += 16;
            continue;
        }
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int extra;
        unsigned char lo = 0x80, hi = 0xBF; // allowed range of the first continuation byte
        // 0xC0 and 0xC1 could only start overlong forms; they, stray continuation bytes and 0xF5
        // upwards end in the last branch.
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            if (c == 0xE0)
                lo = 0xA0; // no overlong forms
            if (c == 0xED)
                hi = 0x9F; // no surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            if (c == 0xF0)
                lo = 0x90;
            if (c == 0xF4)
                hi = 0x8F; // nothing above U+10FFFF
        } else {
            return false;
        }
        // Checked before any continuation byte is read: E2 82 at the end leaves 2 bytes where
        // extra is 2, one too few.
        if (end - p <= extra)
            return false;
        // ED A0 80 would be the surrogate U+D800; it fails here because A0 is above hi, 9F.
        if (p[1] < lo || p[1] > hi)
            return false;
        for (int i = 2; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
        }
        p += extra + 1;
    }
    return true;
}

std::size_t cutUtf8Tail(const char* data, std::size_t size) {
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    // A cut character leaves at most three bytes. In a text ending in E2 82, back 1 meets a
    // continuation byte and back 2 the lead E2 of length 3; E2 82 80 is valid, so 2 is returned.
    for (std::size_t back = 1; back <= 3 && back <= size; ++back) {
        const unsigned char c = p[size - back];
        if (c < 0x80)
            return 0;
        if (c < 0xC0)
            continue;
        const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        if (length <= back)
            return 0;
        // Made whole with the smallest bytes that may follow, it must be valid.
        unsigned char whole[4] = {0, 0x80, 0x80, 0x80};
        std::memcpy(whole, p + size - back, back);
        // After a lone E0 or F0, 80 would make an overlong form and a good tail would be refused.
        // With more bytes present, the text's own second byte is judged instead.
        if (back == 1)
            whole[1] = c == 0xE0 ? 0xA0 : c == 0xF0 ? 0x90 : 0x80;
        return isValidUtf8(reinterpret_cast<const char*>(whole), length) ? back : 0;
    }
    return 0;
}

bool isValidUtf8Text(const char* data, std::size_t size) {
    return isValidUtf8(data, size - cutUtf8Tail(data, size));
}

TextEncoding detectEncoding(QByteArrayView bytes) {
    return isValidUtf8Text(bytes.data(), std::size_t(bytes.size())) ? TextEncoding::Utf8
                                                                    : TextEncoding::Windows1252;
}

QString decodeWindows1252(QByteArrayView bytes) {
    // Each byte becomes exactly one UTF-16 unit, so the loop fills the whole uninitialized string.
    QString out(bytes.size(), Qt::Uninitialized);
    char16_t* dst = reinterpret_cast<char16_t*>(out.data());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        dst[i] = (c >= 0x80 && c < 0xA0) ? kHighControls[c - 0x80] : char16_t(c);
    }
    return out;
}

QString decodeText(QByteArrayView bytes, TextEncoding encoding) {
    if (encoding == TextEncoding::Windows1252)
        return decodeWindows1252(bytes);
    // A byte-order mark is text like any other; fromUtf8 would drop one at the start.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    // A last character cut short shows as one replacement character.
    const std::size_t cut = cutUtf8Tail(bytes.data(), std::size_t(bytes.size()));
    QString text = decoder.decode(bytes.first(bytes.size() - qsizetype(cut)));
    if (cut > 0)
        text += QChar(QChar::ReplacementCharacter);
    return text;
}

std::optional<QByteArray> encodeText(const QString& text, TextEncoding encoding) {
    if (encoding == TextEncoding::Utf8)
        return text.toUtf8();
    QByteArray out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        // U+0080 to U+009F go through the table too: U+0081 is found there and stays 0x81, U+0080
        // is not and fails the whole text. U+20AC, at index 0, becomes 0x80.
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            out.append(char(u));
            continue;
        }
        const char16_t* hit = std::find(std::begin(kHighControls), std::end(kHighControls), u);
        if (hit == std::end(kHighControls))
            return std::nullopt;
        out.append(char(0x80 + (hit - std::begin(kHighControls))));
    }
    return out;
}

std::size_t utf16LengthOfUtf8(const char* data, std::size_t size) {
    std::size_t units = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const auto c = static_cast<unsigned char>(data[i]);
        // Lead and ASCII bytes count one, and leads from F0 one more: E2 82 AC gives 1, F0 9F 98
        // 80 gives 2.
        units += (c & 0xC0) != 0x80;
        units += c >= 0xF0;
    }
    return units;
}

namespace {
bool trimmedAway(QChar c) {
    return c.unicode() <= 32 || c.unicode() == 127;
}
} // namespace

QString trimmed(QStringView text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && trimmedAway(text[first]))
        ++first;
    while (last > first && trimmedAway(text[last - 1]))
        --last;
    // When everything is trimmed, first has reached last and the result is empty.
    return text.sliced(first, last - first).toString();
}
