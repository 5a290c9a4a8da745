#pragma once

#include <atomic>
#include <type_traits>

// How much of the processor's vector and bit instructions the program may use,
// each level including the ones before it. Found once; tests narrow it to try
// the plainer ways too, down to plain C++, which every other level must agree
// with.
enum class CpuLevel {
    Portable, // plain C++, a byte at a time: the reference, and all there is off x86
    Baseline, // x86-64: SSE2, bits counted in arithmetic
    Popcnt,   // bits counted by the processor
    Avx2,     // 32 bytes compared at a time; BMI1/2 and carry-less multiply
    Avx512,   // 64 bytes compared at a time into a mask, bytes packed (AVX-512 BW, VBMI2)
};

// QUORVEL_X86 is 1 where x86 intrinsics are built: on x86-64 unless the build
// asks for the portable code alone (QUORVEL_PORTABLE), which is what other
// processors get. Code with intrinsics is inside #if QUORVEL_X86, beside a
// plain version.
#if (defined(__x86_64__) || defined(__i386__)) && !defined(QUORVEL_PORTABLE)
#define QUORVEL_X86 1
#else
#define QUORVEL_X86 0
#endif

namespace CpuLevelDetail {
// The level in use; plain C++ until the program's globals are made.
extern std::atomic<CpuLevel> current;
} // namespace CpuLevelDetail

// The highest level the processor and the system support, or the limit set.
// Cheap enough to ask once per call of a small helper.
inline CpuLevel cpuLevel() {
    return CpuLevelDetail::current.load(std::memory_order_relaxed);
}

// The level as a type, for code chosen at compile time.
template <CpuLevel Level> using AtLevel = std::integral_constant<CpuLevel, Level>;

// The one place where the level in use picks code: calls choose with the level
// as an AtLevel, for which it gives the kernel it has for that level (with if
// constexpr, the best it has at or below it). Only the portable level off x86.
template <class Choose> decltype(auto) atLevel(Choose&& choose) {
    switch (cpuLevel()) {
#if QUORVEL_X86
    case CpuLevel::Avx512:
        return choose(AtLevel<CpuLevel::Avx512>());
    case CpuLevel::Avx2:
        return choose(AtLevel<CpuLevel::Avx2>());
    case CpuLevel::Popcnt:
        return choose(AtLevel<CpuLevel::Popcnt>());
    case CpuLevel::Baseline:
        return choose(AtLevel<CpuLevel::Baseline>());
#endif
    default:
        return choose(AtLevel<CpuLevel::Portable>());
    }
}

// Whether the helpers that have only a plain and an SSE2 version may use SSE2.
inline bool sse2Allowed() {
    return QUORVEL_X86 && cpuLevel() >= CpuLevel::Baseline;
}

// Uses at most most from now on (for tests; not thread-safe against running work).
void limitCpuLevel(CpuLevel most);
