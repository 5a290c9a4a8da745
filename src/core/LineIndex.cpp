/*
 * Manages the memory behind LineStarts as push needs it: a new chunk at each chunk boundary, a
 * bigger block when a small one fills, and 64-bit offsets once a distance outgrows 32 bits.
 */
#include "core/LineIndex.h"

#include "platform/FileBuffer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

LineStarts::~LineStarts() {
    for (const Chunk& chunk : m_chunks) {
        std::free(chunk.narrow);
        std::free(chunk.wide);
    }
}

void LineStarts::grow(std::uint64_t base) {
    // Reserved first so that push_back cannot throw and leak the new block.
    m_chunks.reserve(m_chunks.size() + 1);
    Chunk chunk;
    chunk.base = base;
    chunk.capacity = m_chunks.empty() ? kFirstCapacity : kChunkSize;
    chunk.narrow = static_cast<std::uint32_t*>(
        chunk.capacity == kChunkSize ? hugePageMemory(kChunkSize * sizeof(std::uint32_t))
                                     : std::malloc(chunk.capacity * sizeof(std::uint32_t)));
    if (!chunk.narrow)
        throw std::bad_alloc();
    m_chunks.push_back(chunk);
}

void LineStarts::enlarge(Chunk& chunk) {
    // From 1024 entries, five steps reach the full 1048576.
    const std::size_t capacity = std::min(kChunkSize, chunk.capacity * 4);
    const std::size_t bytes = capacity * sizeof(std::uint32_t);
    void* more = capacity == kChunkSize ? hugePageMemory(bytes) : std::malloc(bytes);
    if (!more)
        throw std::bad_alloc();
    if (chunk.narrow) {
        std::memcpy(more, chunk.narrow, chunk.capacity * sizeof(std::uint32_t));
        std::free(chunk.narrow);
    }
    chunk.narrow = static_cast<std::uint32_t*>(more);
    chunk.capacity = capacity;
}

std::uint64_t* LineStarts::widen(Chunk& chunk, std::size_t filled) {
    if (!chunk.wide) {
        chunk.wide =
            static_cast<std::uint64_t*>(hugePageMemory(kChunkSize * sizeof(std::uint64_t)));
        // Entry filled itself is left for push to write.
        for (std::size_t k = 0; k < filled; ++k)
            chunk.wide[k] = chunk.base + chunk.narrow[k];
        std::free(chunk.narrow);
        chunk.narrow = nullptr;
        // Otherwise push would call enlarge at the old capacity and set narrow again, which
        // operator[] reads in preference to wide.
        chunk.capacity = kChunkSize; // what wide holds
    }
    return chunk.wide;
}
