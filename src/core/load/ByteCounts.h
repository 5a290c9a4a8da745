#pragma once

// Plain facts about runs of bytes that the loader asks of whole files: is there
// a byte beyond ASCII, how many times does a byte occur, where does the last
// whole UTF-8 sequence end. Each has a plain version, the reference, and an
// SSE2 one, picked by cpuLevel().

#include <cstddef>
#include <cstdint>

// Set bits of x. Inline arithmetic: without the POPCNT instruction in the
// baseline, std::popcount is a library call, too slow for once per field.
inline int bitCount(std::uint64_t x) {
#ifdef __POPCNT__
    return __builtin_popcountll(x);
#else
    x -= (x >> 1) & 0x5555555555555555u;
    x = (x & 0x3333333333333333u) + ((x >> 2) & 0x3333333333333333u);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
    return int((x * 0x0101010101010101u) >> 56);
#endif
}

// Whether p[0, n) holds a byte above 0x7F.
bool hasNonAscii(const char* p, std::size_t n);

// How many times byte occurs in p[0, n).
std::size_t countByte(const char* p, std::size_t n, char byte);

// How much of p[0, n) is whole UTF-8 sequences: all of it, unless its last bytes
// begin a sequence that goes on past n.
std::size_t wholeUtf8(const char* p, std::size_t n);
