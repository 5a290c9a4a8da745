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

// Past the first lines lines of [from, end): where the line after them starts;
// end when the text has no more lines.
std::size_t pastLines(const char* text, std::size_t from, std::size_t end, int lines);

// Where the last lines lines of [begin, end) start (a break ending the text
// starts no line of its own); begin when the text has no more lines.
std::size_t lastLinesStart(const char* text, std::size_t begin, std::size_t end, int lines);
