#pragma once

#include <atomic>
#include <cstdint>

// Shared between a load and whoever waits for it: how far it is, and a request
// to stop.
class LoadProgress {
public:
    void cancel() { m_cancelled.store(true, std::memory_order_relaxed); }
    bool cancelled() const { return m_cancelled.load(std::memory_order_relaxed); }
    // 0 to 1000.
    int permille() const;

    // Starts counting afresh towards totalWork.
    void begin(std::uint64_t totalWork);
    void advance(std::uint64_t work) { m_done.fetch_add(work, std::memory_order_relaxed); }

private:
    std::atomic<bool> m_cancelled{false};
    std::atomic<std::uint64_t> m_total{0};
    std::atomic<std::uint64_t> m_done{0};
};
