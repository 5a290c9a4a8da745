#pragma once

#include "core/split/SplitRule.h"
#include "platform/TextCodec.h"

#include <cstddef>
#include <QByteArray>
#include <QString>
#include <vector>

class DataFile;

// One record's cells as DataFile::cells gives them, for a reader that looks at
// a few of many: the record's bytes are copied and cut into fields once, and a
// cell's text is made only when it is first asked for. A record of a thousand
// fields on screen then costs the cells painted, not the thousand.
//
// A cell costs no more than it can show: a record is read no further than
// kCellBytes for each of its columns (kRecordBytes at most), and a cell's text
// is made of no more than kCellBytes of its field. A cell cut short ends in
// kCutMark; the fields past what was read are empty.
class RecordCells {
public:
    static constexpr std::size_t kCellBytes = std::size_t(64) << 10;
    static constexpr std::size_t kRecordBytes = std::size_t(4) << 20;
    static constexpr char16_t kCutMark = u'\u2026';

    RecordCells() = default;
    // Record i of file, cut into at most columns fields; cellBytes for tests.
    RecordCells(const DataFile& file, std::size_t i, int columns,
                std::size_t cellBytes = kCellBytes);

    // Cell column (from 0) as DataFile::cells gives it: the field trimmed, its
    // quotes taken off; empty past the record's fields or the columns.
    const QString& cell(int column) const;
    // Whether cell column shows only the start of its field.
    bool cut(int column) const;
    std::size_t cellBytes() const { return m_cellBytes; }

private:
    QByteArray m_bytes;
    SplitRule m_rule;
    TextEncoding m_encoding = TextEncoding::Utf8;
    std::size_t m_cellBytes = kCellBytes;
    bool m_recordCut = false; // the record goes on past m_bytes
    std::vector<ByteSpan> m_fields;
    mutable std::vector<QString> m_cells;
    mutable std::vector<bool> m_made;
};
