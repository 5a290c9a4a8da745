/*
 * Turns counted work into thousandths of a total, giving 0 while the total is 0; 50 done of 200
 * gives 250.
 */
#include "core/work/LoadProgress.h"

#include <algorithm>

int LoadProgress::permille() const {
    const std::uint64_t total = m_total.load(std::memory_order_relaxed);
    if (total == 0)
        return 0;
    return int(
        std::min<std::uint64_t>(1000, m_done.load(std::memory_order_relaxed) * 1000 / total));
}

void LoadProgress::begin(std::uint64_t totalWork) {
    m_done.store(0, std::memory_order_relaxed);
    m_total.store(totalWork, std::memory_order_relaxed);
}
