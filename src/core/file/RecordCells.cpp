/*
 * Reads a bounded part of one record when built and cuts it into fields at once; cell() then makes
 * each text on its first call and keeps it. That call fills m_cells and m_made from a const method
 * without a lock, so threads must not share an object unguarded. Without fields, every column
 * reads as an empty, uncut cell.
 */
#include "core/file/RecordCells.h"

#include "core/file/DataFile.h"

#include <algorithm>

RecordCells::RecordCells(const DataFile& file, std::size_t i, int columns, std::size_t cellBytes)
    : m_cellBytes(std::max<std::size_t>(cellBytes, 4)) {
    if (columns < 1)
        return;
    // Each column adds m_cellBytes up to a common limit: at 64 KiB a cell, 3 columns read 192 KiB
    // at most, and 100 stop at 4 MiB.
    const std::size_t most =
        std::min(std::max(m_cellBytes, kRecordBytes), m_cellBytes * std::size_t(columns));
    const RowBlock block = file.recordHead(i, most, &m_recordCut);
    if (block.size() == 0)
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

namespace {

// Where a field of text cut at end ends, back to a whole UTF-8 character.
std::size_t wholeCharacterEnd(const char* text, std::size_t begin, std::size_t end) {
    // A continuation byte (10xxxxxx) at text[end], the first byte left out, means the cut splits a
    // character. The caller shortens only longer fields, so text[end] still lies inside the field.
    while (end > begin && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return end;
}

} // namespace

bool RecordCells::cut(int column) const {
    if (column < 0 || std::size_t(column) >= m_fields.size())
        return false;
    const ByteSpan field = m_fields[std::size_t(column)];
    // A field that runs to the end of what was read goes on past it.
    return field.end - field.begin > m_cellBytes ||
           (m_recordCut && field.end >= std::size_t(m_bytes.size()));
}

const QString& RecordCells::cell(int column) const {
    static const QString none;
    if (column < 0 || std::size_t(column) >= m_fields.size())
        return none;
    const std::size_t c = std::size_t(column);
    if (!m_made[c]) {
        ByteSpan field = m_fields[c];
        if (field.end - field.begin > m_cellBytes) {
            field.end = field.begin + m_cellBytes;
            if (m_encoding == TextEncoding::Utf8)
                field.end = wholeCharacterEnd(m_bytes.constData(), field.begin, field.end);
        }
        m_cells[c] = fieldText(m_bytes.constData(), field, m_rule, m_encoding, true);
        // cut() measures the field kept in m_fields, not the copy shortened above.
        if (cut(column))
            m_cells[c].append(QChar(kCutMark));
        m_made[c] = true;
    }
    return m_cells[c];
}
