#pragma once

#include "core/split/Quoting.h"
#include "core/split/SplitRule.h"

#include <cstddef>
#include <cstring>

// Looks at a cell's bytes before making its text: in both encodings a file may
// have, ASCII bytes stand for themselves.

inline bool allAscii(const char* text, std::size_t size) {
    unsigned char any = 0;
    for (std::size_t i = 0; i < size; ++i)
        any |= static_cast<unsigned char>(text[i]);
    return any < 0x80;
}

// The field's bytes as the grid shows them, trimmed, when they are its text as
// they stand: ASCII, and no quotes to take off. Otherwise nothing (begin > end).
inline ByteSpan asciiCell(const char* text, ByteSpan field, const SplitRule& rule) {
    const auto [b, e] = trimmedSpan(text, field);
    const bool quotes = rule.quoted && Quoting::anyIn(text, b, e, rule.quoting);
    if (quotes || !allAscii(text + b, e - b))
        return {1, 0};
    return {b, e};
}
