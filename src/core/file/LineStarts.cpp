/*
 * Keeps a growing list of text offsets in chunks, each holding its entries in one of four forms. A
 * chunk begins as one-byte lengths with a full position per run; unpack turns these into 16-bit
 * offsets from group positions, loosen into 32-bit distances from the chunk's base, and widen into
 * absolute 64-bit values. The pointer that is not null tells the form, so each conversion frees
 * the old arrays and clears their pointers. The arrays are raw memory that the destructor frees.
 */
#include "core/file/LineStarts.h"

#include "platform/FileBuffer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Room for count entries of T: whole huge pages for a whole chunk, the heap for
// less. Freed with std::free.
template <class T> T* roomFor(std::size_t count, bool whole) {
    // At least one byte, since malloc(0) may return null, which would be taken for a failure here.
    const std::size_t bytes = std::max<std::size_t>(1, count * sizeof(T));
    void* room = whole ? hugePageMemory(bytes) : std::malloc(bytes);
    if (!room)
        throw std::bad_alloc();
    return static_cast<T*>(room);
}

// Room for capacity entries of T, holding the first filled of what was at old,
// which is freed.
template <class T> T* moved(T* old, std::size_t filled, std::size_t capacity, bool whole) {
    // Allocated before old is freed: if this throws, the caller's pointer still holds its entries.
    T* room = roomFor<T>(capacity, whole);
    if (old && filled > 0)
        std::memcpy(room, old, filled * sizeof(T));
    std::free(old);
    return room;
}

} // namespace

LineStarts::~LineStarts() {
    for (const Chunk& chunk : m_chunks) {
        std::free(chunk.lengths);
        std::free(chunk.runs);
        std::free(chunk.offsets);
        std::free(chunk.groups);
        std::free(chunk.narrow);
        std::free(chunk.wide);
    }
}

void LineStarts::grow(std::uint64_t base) {
    // Reserved first so that push_back cannot throw once the chunk owns raw memory, which nothing
    // would free.
    m_chunks.reserve(m_chunks.size() + 1);
    Chunk chunk;
    chunk.base = base;
    chunk.capacity = m_chunks.empty() ? kFirstCapacity : kChunkSize;
    const bool whole = chunk.capacity == kChunkSize;
    chunk.lengths = roomFor<std::uint8_t>(chunk.capacity, whole);
    try {
        chunk.runs = roomFor<std::uint32_t>(chunk.capacity >> kRunBits, false);
    } catch (...) {
        std::free(chunk.lengths);
        throw;
    }
    m_chunks.push_back(chunk);
}

void LineStarts::enlarge(Chunk& chunk) {
    const std::size_t capacity = std::min(kChunkSize, chunk.capacity * 4);
    const bool whole = capacity == kChunkSize;
    // Capacity is raised only after every array has moved. If the second allocation throws, the
    // first array is merely larger than the chunk claims.
    if (chunk.lengths) {
        chunk.lengths = moved(chunk.lengths, chunk.capacity, capacity, whole);
        chunk.runs = moved(chunk.runs, chunk.capacity >> kRunBits, capacity >> kRunBits, false);
    } else if (chunk.offsets) {
        chunk.offsets = moved(chunk.offsets, chunk.capacity, capacity, whole);
        chunk.groups =
            moved(chunk.groups, chunk.capacity >> kGroupBits, capacity >> kGroupBits, false);
    } else {
        chunk.narrow = moved(chunk.narrow, chunk.capacity, capacity, whole);
    }
    chunk.capacity = capacity;
}

void LineStarts::unpack(Chunk& chunk, std::size_t filled) {
    const bool whole = chunk.capacity == kChunkSize;
    auto* offsets = roomFor<std::uint16_t>(chunk.capacity, whole);
    std::uint32_t* groups = nullptr;
    std::vector<std::uint64_t> starts;
    try {
        groups = roomFor<std::uint32_t>(chunk.capacity >> kGroupBits, false);
        starts.resize(filled);
    } catch (...) {
        std::free(offsets);
        std::free(groups);
        throw;
    }
    // Must run before lengths is freed, as the starts are rebuilt from it. The index is that of
    // the last chunk's first entry, so chunk has to be the last one.
    copy((m_chunks.size() - 1) << kChunkBits, filled, starts.data());
    std::free(chunk.lengths);
    std::free(chunk.runs);
    chunk.lengths = nullptr;
    chunk.runs = nullptr;
    chunk.offsets = offsets;
    chunk.groups = groups;
    for (std::size_t k = 0; k < filled; ++k)
        place(chunk, k, starts[k]);
}

// The range must lie within the stored entries; nothing here checks it.
void LineStarts::copy(std::size_t first, std::size_t count, std::uint64_t* out) const {
    for (std::size_t i = first; i < first + count;) {
        const Chunk& chunk = m_chunks[i >> kChunkBits];
        const std::size_t k = i & kChunkMask;
        const std::size_t n = std::min(first + count - i, kChunkSize - k);
        if (!chunk.lengths) {
            for (std::size_t j = 0; j < n; ++j)
                out[j] = (*this)[i + j];
        } else {
            // Only the first entry needs a full lookup. The rest add up: from a start of 100,
            // lengths 7 and 12 give 107 and 119.
            std::uint64_t start = (*this)[i];
            out[0] = start;
            for (std::size_t j = 1; j < n; ++j) {
                const std::size_t e = k + j;
                // The first entry of a run is taken from its stored position instead of a length.
                start = (e & kRunMask) == 0 ? chunk.base + chunk.runs[e >> kRunBits]
                                            : start + chunk.lengths[e];
                out[j] = start;
            }
        }
        out += n;
        i += n;
    }
}

// Expects the offsets form. An entry's distance from base is its group's position plus its offset:
// 70000 and 500 give 70500.
void LineStarts::loosen(Chunk& chunk, std::size_t filled) {
    chunk.narrow = roomFor<std::uint32_t>(chunk.capacity, chunk.capacity == kChunkSize);
    for (std::size_t k = 0; k < filled; ++k)
        chunk.narrow[k] = chunk.groups[k >> kGroupBits] + chunk.offsets[k];
    std::free(chunk.offsets);
    std::free(chunk.groups);
    chunk.offsets = nullptr;
    chunk.groups = nullptr;
}

std::uint64_t* LineStarts::widen(Chunk& chunk, std::size_t filled) {
    // A chunk that is already wide is returned as it is; otherwise it must be in the narrow form.
    if (!chunk.wide) {
        chunk.wide = roomFor<std::uint64_t>(kChunkSize, true);
        for (std::size_t k = 0; k < filled; ++k)
            chunk.wide[k] = chunk.base + chunk.narrow[k];
        std::free(chunk.narrow);
        chunk.narrow = nullptr;
        chunk.capacity = kChunkSize; // what wide holds
    }
    return chunk.wide;
}
