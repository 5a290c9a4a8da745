#pragma once

// How much of the processor's vector and bit instructions the program may use
// beyond the x86-64 baseline it is built for, each level including the ones
// before it. Found once; tests narrow it to try the plainer ways too.
enum class CpuLevel {
    Baseline, // SSE2, bits counted in arithmetic
    Popcnt,   // bits counted by the processor
    Avx2,     // 32 bytes compared at a time; BMI1/2 and carry-less multiply
    Avx512,   // 64 bytes compared at a time into a mask, bytes packed (AVX-512 BW, VBMI2)
};

// The highest level the processor and the system support, or the limit set.
CpuLevel cpuLevel();

// Uses at most most from now on (for tests; not thread-safe against running work).
void limitCpuLevel(CpuLevel most);
