// Text decoding and line cutting against plain reference versions: UTF-8
// validity, the decoded text, its UTF-16 length, the round trip back to bytes,
// and the lines.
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

    const TextEncoding encoding = detectEncoding(bytes);
    const QString text = decodeText(bytes, encoding);
    if (valid) {
        FUZZ_CHECK(text == *reference, shown(text) + " / " + shown(*reference));
        FUZZ_CHECK(utf16LengthOfUtf8(bytes.constData(), std::size_t(bytes.size())) ==
                       std::size_t(text.size()),
                   shown(text));
    } else {
        FUZZ_CHECK(text.size() == bytes.size(), shown(text)); // one character a byte
    }
    const std::optional<QByteArray> back = encodeText(text, encoding);
    FUZZ_CHECK(back && *back == bytes, QString::fromLatin1(bytes.toHex()));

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
