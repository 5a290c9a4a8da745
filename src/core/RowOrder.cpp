/*
 * Grows, joins, searches and intersects row orders held in chunks of 65,536 entries. Space is made
 * by addChunk as rows are pushed, and the entry width chosen at construction must stay the same
 * throughout.
 */
#include "core/RowOrder.h"

#include <algorithm>

void RowOrder::reserve(std::size_t rows) {
    // Makes room for chunk pointers only; 65,537 rows need two.
    m_chunks.reserve((rows + kChunkSize - 1) >> kChunkBits);
}

void RowOrder::addChunk() {
    const std::size_t entry = m_wide ? sizeof(std::uint64_t) : sizeof(std::uint32_t);
    m_chunks.push_back(std::make_unique<FileBuffer>(kChunkSize * entry, FileBuffer::Pages::Small));
}

void RowOrder::append(RowOrder&& other) {
    // Also used for offsets into other's chunks, so both orders must have the same width.
    const std::size_t entry = m_wide ? sizeof(std::uint64_t) : sizeof(std::uint32_t);
    constexpr std::size_t kPage = 4096;
    for (std::size_t row = 0; row < other.m_size; ++row) {
        push(other[row]);
        // Each page of other's given back once it is taken.
        const std::size_t taken = ((row & (kChunkSize - 1)) + 1) * entry;
        if (taken % kPage == 0)
            other.m_chunks[row >> kChunkBits]->release(taken - kPage, taken);
    }
    other = RowOrder();
}

std::optional<std::size_t> RowOrder::rowOf(std::size_t record) const {
    for (std::size_t row = 0; row < size(); ++row) {
        if ((*this)[row] == record)
            return row;
    }
    return std::nullopt;
}

std::size_t RowOrder::rowNear(std::size_t record) const {
    // Needs ascending records. In 2, 5, 9, record 6 gives row 2; record 10 ends at 3 and is
    // clamped to 2.
    std::size_t low = 0, high = size();
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if ((*this)[middle] < record)
            low = middle + 1;
        else
            high = middle;
    }
    return std::min(low, size() == 0 ? 0 : size() - 1);
}

RowOrder shownOf(const RowOrder& order, const RowOrder& shown, std::size_t recordCount) {
    // A bit per record avoids searching shown for each row; order's records must be below
    // recordCount too.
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
