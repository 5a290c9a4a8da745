#pragma once

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// The start of every line of a range of text, in chunks of whole huge pages so
// that growing it never copies what it holds and costs few page faults. A chunk
// keeps its starts in groups of 64: each group's first as a 32-bit distance from
// the chunk's first, the others as 16-bit distances from their group's first,
// about 2 bytes a line. A chunk whose group spans more than 64 KiB keeps 32-bit
// distances instead, and one whose lines span more than 4 GiB whole offsets.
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
        if (chunk.offsets) {
            std::uint32_t& group = chunk.groups[k >> kGroupBits];
            if ((k & kGroupMask) == 0)
                group = std::uint32_t(std::min<std::uint64_t>(distance, UINT32_MAX));
            if (distance - group <= UINT16_MAX && distance <= UINT32_MAX) {
                chunk.offsets[k] = std::uint16_t(distance - group);
                ++m_size;
                return;
            }
            loosen(chunk, k);
        }
        if (chunk.narrow && distance <= UINT32_MAX)
            chunk.narrow[k] = std::uint32_t(distance);
        else
            widen(chunk, k)[k] = start;
        ++m_size;
    }
    std::uint64_t operator[](std::size_t i) const {
        const Chunk& chunk = m_chunks[i >> kChunkBits];
        const std::size_t k = i & kChunkMask;
        if (chunk.offsets)
            return chunk.base + chunk.groups[k >> kGroupBits] + chunk.offsets[k];
        return chunk.narrow ? chunk.base + chunk.narrow[k] : chunk.wide[k];
    }
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }

private:
    // One of offsets (with groups), narrow or wide holds a chunk's starts.
    struct Chunk {
        std::size_t capacity = 0; // of offsets or narrow
        std::uint64_t base = 0;
        std::uint16_t* offsets = nullptr;
        std::uint32_t* groups = nullptr;
        std::uint32_t* narrow = nullptr;
        std::uint64_t* wide = nullptr;
    };
    void grow(std::uint64_t base);
    // A first chunk starts small, so that a short index (the lines a growing file
    // gained) takes little, and grows fourfold up to a whole chunk.
    void enlarge(Chunk& chunk);
    // The chunk's starts as 32-bit distances, converted once when first needed.
    void loosen(Chunk& chunk, std::size_t filled);
    // The chunk's starts as 64-bit offsets, converted once when first needed.
    std::uint64_t* widen(Chunk& chunk, std::size_t filled);

    static constexpr std::size_t kChunkBits = 20; // 2 MiB of 16-bit distances
    static constexpr std::size_t kChunkSize = std::size_t(1) << kChunkBits;
    static constexpr std::size_t kChunkMask = kChunkSize - 1;
    static constexpr std::size_t kGroupBits = 6;
    static constexpr std::size_t kGroupMask = (std::size_t(1) << kGroupBits) - 1;
    static constexpr std::size_t kFirstCapacity = 1024;
    std::vector<Chunk> m_chunks;
    std::size_t m_size = 0;
};
