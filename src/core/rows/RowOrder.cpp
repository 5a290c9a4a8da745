/*
 * Holds the parts of a row order that work on whole chunks, and the functions that build one order
 * from two. Everything is written through push, which adds a chunk at each 65,536th row and calls
 * loosen when a record does not fit the compact form. Reading goes through operator[], which
 * depends on the same m_kind that sized the chunks.
 */
#include "core/rows/RowOrder.h"

#include <algorithm>

void RowOrder::reserve(std::size_t rows) {
    m_chunks.reserve((rows + kChunkSize - 1) >> kChunkBits);
}

std::size_t RowOrder::entryBytes() const {
    switch (m_kind) {
    case Kind::Compact:
        return sizeof(std::uint16_t);
    case Kind::Narrow:
        return sizeof(std::uint32_t);
    case Kind::Wide:
        break;
    }
    return sizeof(std::uint64_t);
}

void RowOrder::addChunk() {
    const std::size_t groups =
        m_kind == Kind::Compact ? (kChunkSize >> kGroupBits) * sizeof(std::uint32_t) : 0;
    m_chunks.push_back(
        std::make_unique<FileBuffer>(kChunkSize * entryBytes() + groups, FileBuffer::Pages::Small));
}

// The fresh order starts out compact, so its kind is set before the first push. Only m_size rows
// are copied: a chunk push had just added for a new row is dropped, and push adds another.
void RowOrder::loosen() {
    const RowOrder compact = std::move(*this);
    *this = RowOrder();
    m_kind = Kind::Narrow;
    for (std::size_t row = 0; row < compact.m_size; ++row)
        push(compact[row]);
}

void RowOrder::append(RowOrder&& other) {
    const std::size_t entry = other.entryBytes();
    constexpr std::size_t kPage = 4096;
    for (std::size_t row = 0; row < other.m_size; ++row) {
        push(other[row]);
        // Each page of other's given back once it is taken.
        const std::size_t at = row & kChunkMask;
        // With 2-byte entries, row 2047 makes taken 4096 and releases bytes 0 to 4096. The group
        // records lie after all the distances, so they stay readable until the chunk is reset.
        const std::size_t taken = (at + 1) * entry;
        if (at == kChunkMask)
            other.m_chunks[row >> kChunkBits].reset();
        else if (taken % kPage == 0)
            other.m_chunks[row >> kChunkBits]->release(taken - kPage, taken);
    }
    other = RowOrder();
}

// Looks at every row in turn, as a sorted order's records need not ascend.
std::optional<std::size_t> RowOrder::rowOf(std::size_t record) const {
    for (std::size_t row = 0; row < size(); ++row) {
        if ((*this)[row] == record)
            return row;
    }
    return std::nullopt;
}

std::size_t RowOrder::rowNear(std::size_t record) const {
    std::size_t low = 0, high = size();
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if ((*this)[middle] < record)
            low = middle + 1;
        else
            high = middle;
    }
    // For records 2, 5, 9, asking for 6 gives row 2; asking for 10 leaves low at 3, brought back
    // to 2.
    return std::min(low, size() == 0 ? 0 : size() - 1);
}

RowOrder shownOf(const RowOrder& order, const RowOrder& shown, std::size_t recordCount) {
    // One bit per record spares a search for each row; order's records index it too, so they must
    // also be below recordCount.
    std::vector<bool> isShown(recordCount);
    for (std::size_t row = 0; row < shown.size(); ++row)
        isShown[shown[row]] = true;
    RowOrder result(recordCount);
    result.reserve(shown.size());
    for (std::size_t row = 0; row < order.size(); ++row) {
        if (isShown[order[row]])
            result.push(order[row]);
    }
    return result;
}

RowOrder joined(const RowOrder& first, const RowOrder& then, std::size_t recordCount) {
    RowOrder result(recordCount);
    result.reserve(first.size() + then.size());
    for (const RowOrder* part : {&first, &then}) {
        for (std::size_t row = 0; row < part->size(); ++row)
            result.push((*part)[row]);
    }
    return result;
}
