#pragma once

// A loaded file held to the plain reading of ReferenceSplit.h: its header, its
// records' cells, read one by one and in blocks, and its widest fields.

#include "core/file/DataFile.h"
#include "RandomText.h"
#include "ReferenceSplit.h"

#include <QTest>
#include <vector>

namespace LoadedAsReference {

// Compares file with records (the header among them when options has one);
// expected then holds the records' cells after the header. The caller checks
// QTest::currentTestFailed().
inline void compare(const DataFile& file, QList<ReferenceSplit::Record> records, int columns,
                    const ReferenceSplit::Options& options, std::vector<QStringList>* expected) {
    const std::vector<QStringList> all = ReferenceSplit::cellsOfAll(records, columns, options);
    const bool hasHeader = options.headerLine && !all.empty();
    QCOMPARE(file.hasHeader(), hasHeader);
    if (hasHeader)
        QCOMPARE(file.headerCells(columns), all.front());
    expected->assign(all.begin() + (hasHeader ? 1 : 0), all.end());
    QCOMPARE(file.lineCount(), expected->size());
    for (std::size_t i = 0; i < expected->size(); ++i) {
        if (file.cells(i, columns) != (*expected)[i])
            QCOMPARE(file.cells(i, columns), (*expected)[i]);
    }
    records.remove(0, hasHeader ? 1 : 0);
    QCOMPARE(file.widestFields(), ReferenceSplit::widestOf(records, columns, options));
    QCOMPARE(RandomText::recordsMatchingInBlocks(file, *expected, columns, 1000), file.lineCount());
}

} // namespace LoadedAsReference
