#include "core/LineIndex.h"

#include "platform/FileBuffer.h"

#include <cstdlib>

LineStarts::~LineStarts() {
    for (const Chunk& chunk : m_chunks) {
        std::free(chunk.narrow);
        std::free(chunk.wide);
    }
}

void LineStarts::grow(std::uint64_t base) {
    m_chunks.reserve(m_chunks.size() + 1);
    Chunk chunk;
    chunk.base = base;
    chunk.narrow = static_cast<std::uint32_t*>(hugePageMemory(kChunkSize * sizeof(std::uint32_t)));
    m_chunks.push_back(chunk);
}

std::uint64_t* LineStarts::widen(Chunk& chunk, std::size_t filled) {
    if (!chunk.wide) {
        chunk.wide =
            static_cast<std::uint64_t*>(hugePageMemory(kChunkSize * sizeof(std::uint64_t)));
        for (std::size_t k = 0; k < filled; ++k)
            chunk.wide[k] = chunk.base + chunk.narrow[k];
        std::free(chunk.narrow);
        chunk.narrow = nullptr;
    }
    return chunk.wide;
}
