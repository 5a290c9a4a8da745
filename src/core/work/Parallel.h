#pragma once

// How work that runs off the GUI thread is spread over threads: how many, and
// how they are started and joined. Load, find, sort and filter all go through
// here; what they do on each thread is theirs.

#include <algorithm>
#include <cstddef>
#include <exception>
#include <thread>
#include <utility>
#include <vector>

namespace Parallel {

// Threads for work that mostly reads memory (loading, sorting, searching): two,
// whatever the cores; a third brings little and takes the machine from the user.
inline constexpr std::size_t kMemoryBoundThreads = 2;
// The most threads for work that mostly computes (filtering through text and
// patterns).
inline constexpr std::size_t kMostComputeThreads = 4;

// How many threads work on items items is cut into: one below fewestForTwo
// items, otherwise kMemoryBoundThreads, or with computes the cores up to
// kMostComputeThreads.
inline std::size_t threadsFor(std::size_t items, std::size_t fewestForTwo, bool computes = false) {
    if (items < fewestForTwo)
        return 1;
    if (!computes)
        return kMemoryBoundThreads;
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    return std::min(cores, kMostComputeThreads);
}

// Runs work(part) for every part in [0, parts): part 0 on the calling thread,
// the others on threads of their own, and waits for all of them. What a part
// throws is thrown here once all are done (the lowest part's first).
template <class Work> void inParts(std::size_t parts, Work&& work) {
    std::vector<std::exception_ptr> failures(parts);
    const auto guarded = [&](std::size_t part) {
        try {
            work(part);
        } catch (...) {
            failures[part] = std::current_exception();
        }
    };
    std::vector<std::thread> others;
    others.reserve(parts);
    for (std::size_t part = 1; part < parts; ++part)
        others.emplace_back(guarded, part);
    if (parts > 0)
        guarded(0);
    for (std::thread& other : others)
        other.join();
    for (const std::exception_ptr& failure : failures) {
        if (failure)
            std::rethrow_exception(failure);
    }
}

} // namespace Parallel
