#pragma once

// The quoting rule, in the one place that says what a quote does; everything that
// cuts records and fields (the scanners' checks, the record end, a field's shown
// text and length) asks here.
//
// A double quote opens quoted text only where a field starts (after blanks, the
// spaces and tabs that are not the delimiter). Inside quoted text two quotes in a
// row stand for one quote character, and a quote closes the text only where the
// delimiter, a line break or the end follows it (after blanks); delimiters and
// line breaks inside are text. Every other quote is an ordinary character, so a
// stray quote in the middle of a field changes nothing. The quotes that open and
// close are not shown.
//
// Which quote closes is found by runs: after the opening quote, the first run of
// quotes that holds an odd number of them and is followed (past blanks) by the
// delimiter, a break or the end ends with the closing quote; every other run is
// pairs and ordinary quotes.
//
// A quote that opens a field whose text would close only on a later line may be a
// stray quote rather than the start of a field of several lines: SplitRule's
// record end decides (see recordEnd there). A record never holds quoted text left
// open: such a quote is an ordinary character.
//
// A type may quote with another character (Rule::quote, "'" say) and write a
// quote inside quoted text another way (Rule::escape): with a backslash as the
// escape, inside quoted text it makes the next character ordinary, so that \"
// shows a quote and \\ a backslash; a quote is then never doubled, and a quote
// inside that is not escaped and does not close is an ordinary character.
// Outside quoted text the escape is an ordinary character.
//
// Text written out (copied cells) is quoted where it has to be.

#include <cstddef>
#include <cstring>
#include <QByteArrayView>
#include <QString>

namespace Quoting {

inline constexpr char kQuote = '"';
inline constexpr std::size_t kNone = std::size_t(-1);

// The quote character and how a quote is written inside quoted text.
struct Rule {
    char quote = kQuote;
    char escape = 0; // none: a quote is doubled
    bool operator==(const Rule&) const = default;
    bool doubled() const { return escape == 0; }
};

// A space or tab that is not the delimiter's first byte.
inline bool isBlank(char c, QByteArrayView delimiter) {
    return (c == ' ' || c == '\t') && (delimiter.isEmpty() || c != delimiter[0]);
}

// Whether [begin, end) holds a quote.
inline bool anyIn(const char* text, std::size_t begin, std::size_t end, Rule rule) {
    return begin < end && std::memchr(text + begin, rule.quote, end - begin) != nullptr;
}

// Whether a field may end at at: the delimiter, a line break or end follows,
// past blanks.
bool fieldMayEndAt(const char* text, std::size_t at, std::size_t end, QByteArrayView delimiter);

// What a search for a closing quote found, kept so that the searches for quotes
// that open one after another up to the same closing quote (or none) read the
// text between once, not once each.
struct ClosingMemo {
    std::size_t from = kNone; // where that search began
    std::size_t end = kNone;  // the end it searched up to
    std::size_t found = kNone;
};

// Where the quoted text that the quote at open starts closes: the closing quote's
// place, or kNone when it does not close before end.
std::size_t closingQuote(const char* text, std::size_t open, std::size_t end,
                         QByteArrayView delimiter, Rule rule, ClosingMemo* memo = nullptr);

// Whether quoted text (open, close) holds a quote that is an ordinary character:
// one that neither pairs with another nor is escaped.
bool ordinaryInside(const char* text, std::size_t open, std::size_t close, Rule rule);

// Where a field that starts at begin opens quoted text: the first byte past its
// blanks when that is a quote; kNone otherwise.
inline std::size_t openingQuote(const char* text, std::size_t begin, std::size_t end,
                                QByteArrayView delimiter, Rule rule) {
    while (begin < end && isBlank(text[begin], delimiter))
        ++begin;
    return begin < end && text[begin] == rule.quote ? begin : kNone;
}

// Calls shown(byte) for each byte the field [begin, end) shows: when it is quoted
// text that closes at its end (blanks aside), the text inside with each doubled
// quote made one (or each escape taken off), and the blanks around it; otherwise
// every byte as it stands.
template <class Shown>
void visitShown(const char* text, std::size_t begin, std::size_t end, QByteArrayView delimiter,
                Rule rule, Shown&& shown) {
    const std::size_t open = openingQuote(text, begin, end, delimiter, rule);
    const std::size_t close =
        open == kNone ? kNone : closingQuote(text, open, end, delimiter, rule);
    if (close == kNone) {
        for (std::size_t p = begin; p < end; ++p)
            shown(text[p]);
        return;
    }
    for (std::size_t p = begin; p < open; ++p)
        shown(text[p]);
    for (std::size_t p = open + 1; p < close; ++p) {
        // An escape shows the character after it.
        p += !rule.doubled() && text[p] == rule.escape && p + 1 < close;
        shown(text[p]);
        // A pair shows one quote; a quote left over from a run shows as itself.
        p += rule.doubled() && text[p] == rule.quote && p + 1 < close && text[p + 1] == rule.quote;
    }
    for (std::size_t p = close + 1; p < end; ++p)
        shown(text[p]);
}

// cell as a field of text written out with delimiter between fields: as it is,
// or in quotes with its quotes doubled (or its quotes and escapes escaped) when
// it holds the delimiter, a quote or a line break.
QString quotedField(const QString& cell, QStringView delimiter, Rule rule);

// The same for bytes the caller has found need quotes: text in quotes, its
// quotes doubled or escaped, written at at, which has room for
// 2 * text.size() + 2 bytes. Returns the end of what was written.
inline char* writeQuoted(QByteArrayView text, char* at, Rule rule) {
    *at++ = rule.quote;
    for (const char c : text) {
        if (c == rule.quote)
            *at++ = rule.doubled() ? rule.quote : rule.escape;
        else if (!rule.doubled() && c == rule.escape)
            *at++ = rule.escape;
        *at++ = c;
    }
    *at++ = rule.quote;
    return at;
}

} // namespace Quoting
