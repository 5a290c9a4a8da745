#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// Which records of a file are shown, and in what order: the record shown in
// each row. Record numbers take 32 bits each while the file's count fits.
class RowOrder {
public:
    RowOrder() = default;
    // An order for records numbered below recordCount.
    explicit RowOrder(std::size_t recordCount) : m_wide(recordCount > UINT32_MAX) {}

    std::size_t size() const { return m_wide ? m_wideRecords.size() : m_records.size(); }
    bool empty() const { return size() == 0; }
    std::size_t operator[](std::size_t row) const {
        return m_wide ? std::size_t(m_wideRecords[row]) : std::size_t(m_records[row]);
    }

    void reserve(std::size_t rows);
    void push(std::size_t record) {
        if (m_wide)
            m_wideRecords.push_back(record);
        else
            m_records.push_back(std::uint32_t(record));
    }
    // Gives back room reserved beyond what is held.
    void shrink();

    // The row that shows record; nothing when it is not shown.
    std::optional<std::size_t> rowOf(std::size_t record) const;
    // The first row whose record comes at or after record in the file, for an
    // order in file order; the last row when there is none.
    std::size_t rowNear(std::size_t record) const;

private:
    bool m_wide = false;
    std::vector<std::uint32_t> m_records;
    std::vector<std::uint64_t> m_wideRecords;
};

// The records of order that shown also holds, in order's order; shown is in
// file order, and no record of it is at or above recordCount.
RowOrder shownOf(const RowOrder& order, const RowOrder& shown, std::size_t recordCount);
