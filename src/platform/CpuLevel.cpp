/*
 * Probes the processor's features from the plainest level upwards, stopping at the first one
 * lacking, and starts the level in use at the result.
 */
#include "platform/CpuLevel.h"

#include <algorithm>
#include <atomic>

namespace {

CpuLevel supportedLevel() {
#if !QUORVEL_X86
    return CpuLevel::Portable;
#else
    __builtin_cpu_init();
    if (!__builtin_cpu_supports("popcnt"))
        return CpuLevel::Baseline;
    if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("bmi") ||
        !__builtin_cpu_supports("bmi2") || !__builtin_cpu_supports("pclmul"))
        return CpuLevel::Popcnt;
    if (!__builtin_cpu_supports("avx512f") || !__builtin_cpu_supports("avx512bw") ||
        !__builtin_cpu_supports("avx512vbmi2"))
        return CpuLevel::Avx2;
    return CpuLevel::Avx512;
#endif
}

const CpuLevel& supported() {
    // Initialised on first use, so the probe has run whenever the initialiser of current needs it.
    static const CpuLevel level = supportedLevel();
    return level;
}

} // namespace

std::atomic<CpuLevel> CpuLevelDetail::current{supported()};

void limitCpuLevel(CpuLevel most) {
    // Measured against the supported level, not the current one, so a later call can raise the
    // limit again.
    CpuLevelDetail::current.store(std::min(supported(), most), std::memory_order_relaxed);
}
