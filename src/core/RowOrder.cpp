#include "core/RowOrder.h"

#include <algorithm>

void RowOrder::reserve(std::size_t rows) {
    if (m_wide)
        m_wideRecords.reserve(rows);
    else
        m_records.reserve(rows);
}

void RowOrder::shrink() {
    m_records.shrink_to_fit();
    m_wideRecords.shrink_to_fit();
}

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
    return std::min(low, size() == 0 ? 0 : size() - 1);
}

RowOrder shownOf(const RowOrder& order, const RowOrder& shown, std::size_t recordCount) {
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
