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
class RecordCells {
public:
    RecordCells() = default;
    // Record i of file, cut into at most columns fields.
    RecordCells(const DataFile& file, std::size_t i, int columns);

    // Cell column (from 0) as DataFile::cells gives it: the field trimmed, its
    // quotes taken off; empty past the record's fields or the columns.
    const QString& cell(int column) const;

private:
    QByteArray m_bytes;
    SplitRule m_rule;
    TextEncoding m_encoding = TextEncoding::Utf8;
    std::vector<ByteSpan> m_fields;
    mutable std::vector<QString> m_cells;
    mutable std::vector<bool> m_made;
};
