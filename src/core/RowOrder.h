#pragma once

#include "platform/FileBuffer.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// Which records of a file are shown, and in what order: the record shown in
// each row. Record numbers take 32 bits each while the file's count fits. They
// are held in chunks of a fixed size taken from the system, whose pages take
// memory only once written: an order grows without copying what it holds, takes
// at most a page more than its rows, and hands its memory back when it goes.
class RowOrder {
public:
    RowOrder() = default;
    // An order for records numbered below recordCount.
    explicit RowOrder(std::size_t recordCount) : m_wide(recordCount > UINT32_MAX) {}

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    std::size_t operator[](std::size_t row) const {
        const char* chunk = m_chunks[row >> kChunkBits]->data();
        const std::size_t at = row & (kChunkSize - 1);
        return m_wide ? std::size_t(reinterpret_cast<const std::uint64_t*>(chunk)[at])
                      : std::size_t(reinterpret_cast<const std::uint32_t*>(chunk)[at]);
    }

    void reserve(std::size_t rows);
    void push(std::size_t record) {
        const std::size_t at = m_size & (kChunkSize - 1);
        if (at == 0)
            addChunk();
        char* chunk = m_chunks.back()->data();
        if (m_wide)
            reinterpret_cast<std::uint64_t*>(chunk)[at] = record;
        else
            reinterpret_cast<std::uint32_t*>(chunk)[at] = std::uint32_t(record);
        ++m_size;
    }
    // Puts other's rows after these, giving back other's chunks as they are
    // taken.
    void append(RowOrder&& other);

    // The row that shows record; nothing when it is not shown.
    std::optional<std::size_t> rowOf(std::size_t record) const;
    // The first row whose record comes at or after record in the file, for an
    // order in file order; the last row when there is none.
    std::size_t rowNear(std::size_t record) const;

private:
    static constexpr std::size_t kChunkBits = 16;
    static constexpr std::size_t kChunkSize = std::size_t(1) << kChunkBits;

    void addChunk();

    bool m_wide = false;
    std::size_t m_size = 0;
    std::vector<std::unique_ptr<FileBuffer>> m_chunks;
};

// The records of order that shown also holds, in order's order; shown is in
// file order, and no record of it is at or above recordCount.
RowOrder shownOf(const RowOrder& order, const RowOrder& shown, std::size_t recordCount);
