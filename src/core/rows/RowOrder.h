#pragma once

#include "platform/FileBuffer.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// Which records of a file are shown, and in what order: the record shown in
// each row. Records are held in chunks of a fixed size taken from the system,
// whose pages take memory only once written: an order grows without copying what
// it holds and hands its memory back when it goes. Records that come in file
// order, close together (as a filter finds them), take about 2 bytes each: a
// 32-bit record for each group of 32 rows and 16-bit distances from it. Once a
// record does not fit that, every record takes 32 bits, or 64 when the file's
// count needs them.
class RowOrder {
public:
    RowOrder() = default;
    // An order for records numbered below recordCount.
    explicit RowOrder(std::size_t recordCount)
        : m_kind(recordCount > UINT32_MAX ? Kind::Wide : Kind::Compact) {}

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    std::size_t operator[](std::size_t row) const {
        const char* chunk = m_chunks[row >> kChunkBits]->data();
        const std::size_t at = row & kChunkMask;
        switch (m_kind) {
        case Kind::Compact:
            return groupsOf(chunk)[at >> kGroupBits] +
                   reinterpret_cast<const std::uint16_t*>(chunk)[at];
        case Kind::Narrow:
            return reinterpret_cast<const std::uint32_t*>(chunk)[at];
        case Kind::Wide:
            break;
        }
        return std::size_t(reinterpret_cast<const std::uint64_t*>(chunk)[at]);
    }

    void reserve(std::size_t rows);
    void push(std::size_t record) {
        const std::size_t at = m_size & kChunkMask;
        if (at == 0)
            addChunk();
        char* chunk = m_chunks.back()->data();
        if (m_kind == Kind::Compact) {
            std::uint32_t* groups = groupsOf(chunk);
            if ((at & kGroupMask) == 0)
                groups[at >> kGroupBits] = std::uint32_t(std::min<std::size_t>(record, UINT32_MAX));
            const std::size_t group = groups[at >> kGroupBits];
            if (record >= group && record - group <= UINT16_MAX) {
                reinterpret_cast<std::uint16_t*>(chunk)[at] = std::uint16_t(record - group);
                ++m_size;
                return;
            }
            loosen();
            if (at == 0)
                addChunk();
            chunk = m_chunks.back()->data();
        }
        if (m_kind == Kind::Narrow)
            reinterpret_cast<std::uint32_t*>(chunk)[at] = std::uint32_t(record);
        else
            reinterpret_cast<std::uint64_t*>(chunk)[at] = record;
        ++m_size;
    }
    // Puts other's rows after these, giving back other's memory as it is taken.
    void append(RowOrder&& other);

    // The row that shows record; nothing when it is not shown.
    std::optional<std::size_t> rowOf(std::size_t record) const;
    // The first row whose record comes at or after record in the file, for an
    // order in file order; the last row when there is none.
    std::size_t rowNear(std::size_t record) const;

private:
    enum class Kind { Compact, Narrow, Wide };
    static constexpr std::size_t kChunkBits = 16;
    static constexpr std::size_t kChunkSize = std::size_t(1) << kChunkBits;
    static constexpr std::size_t kChunkMask = kChunkSize - 1;
    static constexpr std::size_t kGroupBits = 5;
    static constexpr std::size_t kGroupMask = (std::size_t(1) << kGroupBits) - 1;

    // A compact chunk's group records follow its 16-bit distances.
    static std::uint32_t* groupsOf(char* chunk) {
        return reinterpret_cast<std::uint32_t*>(chunk + kChunkSize * sizeof(std::uint16_t));
    }
    static const std::uint32_t* groupsOf(const char* chunk) {
        return reinterpret_cast<const std::uint32_t*>(chunk + kChunkSize * sizeof(std::uint16_t));
    }
    // Bytes a row takes in a chunk (besides a compact chunk's group records).
    std::size_t entryBytes() const;
    void addChunk();
    // Makes every record take 32 bits.
    void loosen();

    Kind m_kind = Kind::Compact;
    std::size_t m_size = 0;
    std::vector<std::unique_ptr<FileBuffer>> m_chunks;
};

// The records of order that shown also holds, in order's order; shown is in
// file order, and no record of it is at or above recordCount.
RowOrder shownOf(const RowOrder& order, const RowOrder& shown, std::size_t recordCount);

// first's rows, then those of then: an order that grew, for records numbered below
// recordCount.
RowOrder joined(const RowOrder& first, const RowOrder& then, std::size_t recordCount);
