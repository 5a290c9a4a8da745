#include "core/file/RecordCells.h"

#include "core/file/DataFile.h"

#include <algorithm>

RecordCells::RecordCells(const DataFile& file, std::size_t i, int columns) {
    const RowBlock block = file.rows(i, 1);
    if (block.size() == 0 || columns < 1)
        return;
    const ByteSpan record = block.records.front();
    m_bytes = QByteArray(block.text + record.begin, qsizetype(record.end - record.begin));
    m_rule = block.rule;
    m_encoding = block.encoding;
    m_fields.resize(std::size_t(columns));
    const int count = cutFields(m_bytes.constData(), {0, std::size_t(m_bytes.size())}, m_rule,
                                columns, m_fields.data());
    m_fields.resize(std::size_t(std::max(0, count)));
    m_fields.shrink_to_fit();
    m_cells.resize(m_fields.size());
    m_made.assign(m_fields.size(), false);
}

const QString& RecordCells::cell(int column) const {
    static const QString none;
    if (column < 0 || std::size_t(column) >= m_fields.size())
        return none;
    const std::size_t c = std::size_t(column);
    if (!m_made[c]) {
        m_cells[c] = fieldText(m_bytes.constData(), m_fields[c], m_rule, m_encoding, true);
        m_made[c] = true;
    }
    return m_cells[c];
}
