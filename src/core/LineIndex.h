#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// The start of every line of a range of text, in chunks of whole huge pages so
// that growing it never copies what it holds and costs few page faults. A chunk
// keeps its starts as 32-bit distances from its first one, unless its lines span
// more than 4 GiB.
class LineStarts {
public:
    LineStarts() = default;
    LineStarts(LineStarts&& other) noexcept { *this = std::move(other); }
    LineStarts& operator=(LineStarts&& other) noexcept {
        std::swap(m_chunks, other.m_chunks);
        std::swap(m_size, other.m_size);
        return *this;
    }
    ~LineStarts();

    void push(std::uint64_t start) {
        const std::size_t k = m_size & kChunkMask;
        if (k == 0)
            grow(start); // throws std::bad_alloc
        else if (k == m_chunks.back().capacity)
            enlarge(m_chunks.back());
        Chunk& chunk = m_chunks.back();
        const std::uint64_t distance = start - chunk.base;
        if (chunk.narrow && distance <= UINT32_MAX)
            chunk.narrow[k] = std::uint32_t(distance);
        else
            widen(chunk, k)[k] = start;
        ++m_size;
    }
    std::uint64_t operator[](std::size_t i) const {
        const Chunk& chunk = m_chunks[i >> kChunkBits];
        const std::size_t k = i & kChunkMask;
        return chunk.narrow ? chunk.base + chunk.narrow[k] : chunk.wide[k];
    }
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }

private:
    struct Chunk {
        std::size_t capacity = 0; // of narrow
        std::uint64_t base = 0;
        std::uint32_t* narrow = nullptr;
        std::uint64_t* wide = nullptr;
    };
    void grow(std::uint64_t base);
    // A first chunk starts small, so that a short index (the lines a growing file
    // gained) takes little, and doubles up to a whole chunk.
    void enlarge(Chunk& chunk);
    // The chunk's starts as 64-bit offsets, converted once when first needed.
    std::uint64_t* widen(Chunk& chunk, std::size_t filled);

    static constexpr std::size_t kChunkBits = 19; // 2 MiB of 32-bit distances
    static constexpr std::size_t kChunkSize = std::size_t(1) << kChunkBits;
    static constexpr std::size_t kChunkMask = kChunkSize - 1;
    static constexpr std::size_t kFirstCapacity = 1024;
    std::vector<Chunk> m_chunks;
    std::size_t m_size = 0;
};
