#pragma once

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

// The highest level the processor and the system support, or the limit set.
CpuLevel cpuLevel();

// Uses at most most from now on (for tests; not thread-safe against running work).
void limitCpuLevel(CpuLevel most);
