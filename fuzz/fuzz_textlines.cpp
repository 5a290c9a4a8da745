// Text decoding and line cutting against plain reference versions: UTF-8
// validity (also of a text whose last character is cut short), the decoded
// text, its UTF-16 length, the round trip back to bytes, and the lines.
#include "FuzzSupport.h"
#include "platform/TextCodec.h"
#include "platform/TextLines.h"

#include <algorithm>
#include <optional>

namespace {

// Decodes UTF-8 a code point at a time, the way the standard describes it, or
// gives nothing for bytes that are not UTF-8.
std::optional<QString> referenceUtf8(const QByteArray& bytes) {
    static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    QString text;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const unsigned char lead = p[i];
        int length;
        char32_t code;
        if (lead < 0x80) {
            length = 1;
            code = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            code = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            code = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            code = lead & 0x07;
        } else {
            return std::nullopt;
        }
        if (i + length > n)
            return std::nullopt;
        for (int k = 1; k < length; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return std::nullopt;
            code = (code << 6) | (p[i + k] & 0x3F);
        }
        if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return std::nullopt;
        // By hand: fromUcs4 would drop a byte-order mark at the start.
        if (code >= 0x10000) {
            text += QChar(QChar::highSurrogate(code));
            text += QChar(QChar::lowSurrogate(code));
        } else {
            text += QChar(char16_t(code));
        }
        i += length;
    }
    return text;
}

// The text before a last character cut short, and that character's bytes, the
// long way round: the last lead byte among the last three, with fewer bytes after
// it than it needs, such that some continuation bytes make it whole (each second
// byte tried, the smallest after it). Nothing when the text does not end so.
std::optional<QByteArray> beforeCutCharacter(const QByteArray& bytes) {
    for (qsizetype back = 1; back <= std::min<qsizetype>(3, bytes.size()); ++back) {
        const auto lead = static_cast<unsigned char>(bytes[bytes.size() - back]);
        if (lead >= 0x80 && lead < 0xC0)
            continue;
        const int length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        if (length <= back)
            return std::nullopt;
        for (int second = 0x80; second <= 0xBF; ++second) {
            QByteArray whole = bytes.right(back);
            if (back == 1)
                whole.append(char(second));
            while (whole.size() < length)
                whole.append(char(0x80));
            if (referenceUtf8(whole))
                return bytes.left(bytes.size() - back);
        }
        return std::nullopt;
    }
    return std::nullopt;
}

// Lines the long way round: every break made an LF, then cut at each LF; a
// break at the very end adds no line.
QStringList referenceLines(QString text) {
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    QStringList lines = text.split(u'\n');
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<QString> reference = referenceUtf8(bytes);
    const bool valid = isValidUtf8(bytes.constData(), std::size_t(bytes.size()));
    FUZZ_CHECK(valid == reference.has_value(), QString::fromLatin1(bytes.toHex()));

    // A text whose last character is cut short is UTF-8 when the rest is; the
    // character shows as one replacement character and cannot be written back.
    const std::optional<QByteArray> before = valid ? std::nullopt : beforeCutCharacter(bytes);
    const std::optional<QString> beforeText = before ? referenceUtf8(*before) : std::nullopt;
    FUZZ_CHECK(isValidUtf8Text(bytes.constData(), std::size_t(bytes.size())) ==
                   (valid || beforeText.has_value()),
               QString::fromLatin1(bytes.toHex()));
    const TextEncoding encoding = detectEncoding(bytes);
    const QString text = decodeText(bytes, encoding);
    if (beforeText) {
        FUZZ_CHECK(encoding == TextEncoding::Utf8, QString::fromLatin1(bytes.toHex()));
        FUZZ_CHECK(text == *beforeText + QChar(QChar::ReplacementCharacter),
                   shown(text) + " / " + shown(*beforeText));
    } else if (valid) {
        FUZZ_CHECK(text == *reference, shown(text) + " / " + shown(*reference));
        FUZZ_CHECK(utf16LengthOfUtf8(bytes.constData(), std::size_t(bytes.size())) ==
                       std::size_t(text.size()),
                   shown(text));
    } else {
        FUZZ_CHECK(text.size() == bytes.size(), shown(text)); // one character a byte
    }
    const std::optional<QByteArray> back = encodeText(text, encoding);
    FUZZ_CHECK(beforeText || (back && *back == bytes), QString::fromLatin1(bytes.toHex()));

    FUZZ_CHECK(splitLines(text) == referenceLines(text), shown(text));
    const QByteArray beforeNul =
        bytes.left(bytes.indexOf('\0') < 0 ? bytes.size() : bytes.indexOf('\0'));
    FUZZ_CHECK(textBeforeNul(bytes) == beforeNul, QString::fromLatin1(bytes.toHex()));
    const QStringList lines = decodeLines(bytes);
    FUZZ_CHECK(lines == referenceLines(decodeText(beforeNul)), shown(lines));
    for (const QString& line : lines)
        FUZZ_CHECK(!line.contains(u'\r') && !line.contains(u'\n'), shown(line));
    return 0;
}
