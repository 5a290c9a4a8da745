#pragma once

#include <cstddef>
#include <optional>
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Text files are kept as the bytes they hold. A text that is valid UTF-8 is shown
// as UTF-8; any other text as Windows-1252, the 8-bit code page such files come
// from. What the program writes is UTF-8.
enum class TextEncoding { Utf8, Windows1252 };

// The byte-order mark a text starts with, and how many bytes it takes.
enum class ByteOrderMark { None, Utf8, Utf16Le, Utf16Be };
ByteOrderMark byteOrderMarkOf(QByteArrayView start);
inline qsizetype byteOrderMarkSize(ByteOrderMark mark) {
    return mark == ByteOrderMark::None ? 0 : mark == ByteOrderMark::Utf8 ? 3 : 2;
}
inline bool isUtf16(ByteOrderMark mark) {
    return mark == ByteOrderMark::Utf16Le || mark == ByteOrderMark::Utf16Be;
}

bool isValidUtf8(const char* data, std::size_t size);
// A text's last character may be cut short where its writer has not finished
// it: the bytes of such a character (a lead byte and fewer continuation bytes
// than it needs, that the rest could make whole), or 0.
std::size_t cutUtf8Tail(const char* data, std::size_t size);
// UTF-8 as a text that ends where it does: valid, but for a last character cut
// short, which is no evidence against UTF-8 (it shows as U+FFFD until whole).
bool isValidUtf8Text(const char* data, std::size_t size);
TextEncoding detectEncoding(QByteArrayView bytes);

QString decodeWindows1252(QByteArrayView bytes);
QString decodeText(QByteArrayView bytes, TextEncoding encoding);
inline QString decodeText(QByteArrayView bytes) {
    return decodeText(bytes, detectEncoding(bytes));
}

// The bytes of text in the given encoding; nothing when Windows-1252 cannot hold it.
std::optional<QByteArray> encodeText(const QString& text, TextEncoding encoding);

// Length in UTF-16 code units of UTF-8 bytes known to be valid: one per code
// point, two for those above U+FFFF (lead bytes 0xF0 and up).
std::size_t utf16LengthOfUtf8(const char* data, std::size_t size);

// Trimmed in the program's sense: leading and trailing characters of code 32 or
// less, and DEL (127), a control character as well, removed.
QString trimmed(QStringView text);
