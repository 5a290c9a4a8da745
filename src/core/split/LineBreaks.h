#pragma once

#include <cstddef>

// Lines end at CR, LF or CR LF.

// The first CR or LF at or after from; end when there is none.
std::size_t nextBreak(const char* text, std::size_t from, std::size_t end);

// Past the break at br (end when br is end): where the next line starts.
std::size_t afterBreak(const char* text, std::size_t br, std::size_t end);

// The start of the first line after the break at or after from; end when none.
inline std::size_t lineStartAfter(const char* text, std::size_t from, std::size_t end) {
    return afterBreak(text, nextBreak(text, from, end), end);
}
