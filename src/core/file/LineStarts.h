#pragma once

#include "platform/CpuLevel.h"
#include <algorithm>
#include <climits>
#include <cstddef>

#include <cstdint>
#include <utility>
#include <vector>
#if QUORVEL_X86
#include <emmintrin.h>
#endif

// The start of every line of a range of text, in chunks (after a small first one,
// of whole huge pages) so that growing it never copies what it holds and costs
// few page faults. A chunk
// keeps its starts in runs of 32: each run's first as a 32-bit distance from the
// chunk's first, the others as the 8-bit length of the line before them, a byte
// and an eighth a line. A chunk with a line of 256 bytes or more keeps groups of
// 64 instead: each group's first as a 32-bit distance, the others as 16-bit
// distances from it. One whose group spans more than 64 KiB keeps 32-bit
// distances, and one whose lines span more than 4 GiB whole offsets.
class LineStarts {
public:
    LineStarts() = default;
    LineStarts(LineStarts&& other) noexcept { *this = std::move(other); }
    LineStarts& operator=(LineStarts&& other) noexcept {
        std::swap(m_chunks, other.m_chunks);
        std::swap(m_size, other.m_size);
        std::swap(m_last, other.m_last);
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
        if (chunk.lengths && fitsLengths(chunk, k, start)) {
            m_last = start;
            ++m_size;
            return;
        }
        if (chunk.lengths)
            unpack(chunk, k);
        place(chunk, k, start);
        m_last = start;
        ++m_size;
    }
    std::uint64_t operator[](std::size_t i) const {
        const Chunk& chunk = m_chunks[i >> kChunkBits];
        const std::size_t k = i & kChunkMask;
        if (chunk.lengths)
            return chunk.base + chunk.runs[k >> kRunBits] +
                   lengthsUpTo(chunk.lengths + (k & ~kRunMask), k & kRunMask);
        if (chunk.offsets)
            return chunk.base + chunk.groups[k >> kGroupBits] + chunk.offsets[k];
        return chunk.narrow ? chunk.base + chunk.narrow[k] : chunk.wide[k];
    }
    // Starts first..first+count-1 into out, one after another.
    void copy(std::size_t first, std::size_t count, std::uint64_t* out) const;
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }

private:
    // One of lengths (with runs), offsets (with groups), narrow or wide holds a
    // chunk's starts.
    struct Chunk {
        std::size_t capacity = 0; // of lengths, offsets or narrow
        std::uint64_t base = 0;
        std::uint8_t* lengths = nullptr;
        std::uint32_t* runs = nullptr;
        std::uint16_t* offsets = nullptr;
        std::uint32_t* groups = nullptr;
        std::uint32_t* narrow = nullptr;
        std::uint64_t* wide = nullptr;
    };
    // Keeps start as entry k of a chunk of lengths; false when it does not fit.
    bool fitsLengths(Chunk& chunk, std::size_t k, std::uint64_t start) {
        if ((k & kRunMask) != 0) {
            if (start - m_last > UINT8_MAX)
                return false;
            chunk.lengths[k] = std::uint8_t(start - m_last);
            return true;
        }
        if (start - chunk.base > UINT32_MAX)
            return false;
        chunk.runs[k >> kRunBits] = std::uint32_t(start - chunk.base);
        chunk.lengths[k] = 0;
        return true;
    }
    // Keeps start as entry k of a chunk of offsets, narrow or wide distances.
    void place(Chunk& chunk, std::size_t k, std::uint64_t start) {
        const std::uint64_t distance = start - chunk.base;
        if (chunk.offsets) {
            std::uint32_t& group = chunk.groups[k >> kGroupBits];
            if ((k & kGroupMask) == 0)
                group = std::uint32_t(std::min<std::uint64_t>(distance, UINT32_MAX));
            if (distance - group <= UINT16_MAX && distance <= UINT32_MAX) {
                chunk.offsets[k] = std::uint16_t(distance - group);
                return;
            }
            loosen(chunk, k);
        }
        if (chunk.narrow && distance <= UINT32_MAX)
            chunk.narrow[k] = std::uint32_t(distance);
        else
            widen(chunk, k)[k] = start;
    }
    // The sum of the lengths of a run up to entry j of it (its first is 0).
    static std::uint32_t lengthsUpTo(const std::uint8_t* run, std::size_t j) {
#if QUORVEL_X86
        if (sse2Allowed()) {
            const __m128i limit = _mm_set1_epi8(char(j));
            const __m128i low = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
            const __m128i high = _mm_add_epi8(low, _mm_set1_epi8(16));
            const auto upTo = [&](const std::uint8_t* p, __m128i places) {
                const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
                return _mm_sad_epu8(_mm_andnot_si128(_mm_cmpgt_epi8(places, limit), bytes),
                                    _mm_setzero_si128());
            };
            const __m128i sums = _mm_add_epi64(upTo(run, low), upTo(run + 16, high));
            return std::uint32_t(_mm_cvtsi128_si32(sums) + _mm_extract_epi16(sums, 4));
        }
#endif
        std::uint32_t sum = 0;
        for (std::size_t k = 0; k <= j; ++k)
            sum += run[k];
        return sum;
    }
    // The last chunk's starts as 16-bit distances, converted once when first
    // needed.
    void unpack(Chunk& chunk, std::size_t filled);
    void grow(std::uint64_t base);
    // A first chunk starts small, so that a short index (the lines a growing file
    // gained) takes little, and grows fourfold up to a whole chunk.
    void enlarge(Chunk& chunk);
    // The chunk's starts as 32-bit distances, converted once when first needed.
    void loosen(Chunk& chunk, std::size_t filled);
    // The chunk's starts as 64-bit offsets, converted once when first needed.
    std::uint64_t* widen(Chunk& chunk, std::size_t filled);

    static constexpr std::size_t kChunkBits = 21; // 2 MiB of 8-bit lengths
    static constexpr std::size_t kChunkSize = std::size_t(1) << kChunkBits;
    static constexpr std::size_t kChunkMask = kChunkSize - 1;
    static constexpr std::size_t kRunBits = 5;
    static constexpr std::size_t kRunMask = (std::size_t(1) << kRunBits) - 1;
    static constexpr std::size_t kGroupBits = 6;
    static constexpr std::size_t kGroupMask = (std::size_t(1) << kGroupBits) - 1;
    static constexpr std::size_t kFirstCapacity = 1024;
    std::vector<Chunk> m_chunks;
    std::size_t m_size = 0;
    std::uint64_t m_last = 0; // the last start pushed
};
