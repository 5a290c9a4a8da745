#pragma once

// The quoting rule, in the one place that says what a quote does; everything that
// cuts records and fields (the scanners' quote masks, the record end, a field's
// shown text and length, the search for keys) asks here.
//
// Every double quote starts or ends quoted text, wherever it stands in a field;
// inside quoted text two quotes in a row stand for one quote character, and
// delimiters and line breaks are text. The quotes themselves are not shown.
// Should the text end inside quotes, its last quote (the one that opened them) is
// an ordinary character, the literal quote, so that an unclosed quote never
// swallows the rest of a file.
//
// Text written out (copied cells) is quoted the same way where it has to be.

#include <cstddef>
#include <cstring>
#include <QByteArrayView>
#include <QString>

namespace Quoting {

inline constexpr char kQuote = '"';
// The literal quote's place when there is none.
inline constexpr std::size_t kNoLiteral = std::size_t(-1);

// Whether the byte at p opens or closes quoted text.
inline bool toggles(const char* text, std::size_t p, std::size_t literal) {
    return text[p] == kQuote && p != literal;
}

// Inside quoted text, whether the quote at p and the byte after it (before end)
// stand for one quote character.
inline bool doubledAt(const char* text, std::size_t p, std::size_t end, std::size_t literal) {
    return p + 1 < end && toggles(text, p + 1, literal);
}

// Whether [begin, end) holds a quote.
inline bool anyIn(const char* text, std::size_t begin, std::size_t end) {
    return begin < end && std::memchr(text + begin, kQuote, end - begin) != nullptr;
}

// Where the last quote of [begin, end) is; kNoLiteral when there is none.
inline std::size_t lastIn(const char* text, std::size_t begin, std::size_t end) {
    const void* last = begin < end ? memrchr(text + begin, kQuote, end - begin) : nullptr;
    return last ? std::size_t(static_cast<const char*>(last) - text) : kNoLiteral;
}

// Calls shown(byte) for each byte the field [begin, end) shows: its quotes
// dropped and a doubled quote inside quoted text made one.
template <class Shown>
void visitShown(const char* text, std::size_t begin, std::size_t end, std::size_t literal,
                Shown&& shown) {
    bool inQuote = false;
    for (std::size_t p = begin; p < end; ++p) {
        if (!toggles(text, p, literal)) {
            shown(text[p]);
        } else if (inQuote && doubledAt(text, p, end, literal)) {
            shown(kQuote);
            ++p;
        } else {
            inQuote = !inQuote;
        }
    }
}

// Where the first record after at starts in [at, end), with at inside quoted
// text or not; end when none does.
std::size_t recordStartAfter(const char* text, std::size_t at, std::size_t end, bool inQuote,
                             std::size_t literal);

// cell as a field of text written out with delimiter between fields: as it is,
// or in quotes with its quotes doubled when it holds the delimiter, a quote or a
// line break.
QString quotedField(const QString& cell, QStringView delimiter);

// The same for bytes the caller has found need quotes: text in quotes, its
// quotes doubled, written at at, which has room for 2 * text.size() + 2 bytes.
// Returns the end of what was written.
inline char* writeQuoted(QByteArrayView text, char* at) {
    *at++ = kQuote;
    for (const char c : text) {
        if (c == kQuote)
            *at++ = kQuote;
        *at++ = c;
    }
    *at++ = kQuote;
    return at;
}

} // namespace Quoting
