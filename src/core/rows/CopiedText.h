#pragma once

#include <functional>
#include <optional>
#include <QString>
#include <QStringList>

class LoadProgress;

// Cells as text that a spreadsheet pastes as the same block: cells separated by
// tabs, rows by line feeds.

// A rectangle of cells: rows first..first+rowCount-1, columns likewise.
struct CellBlock {
    qsizetype firstRow = 0;
    qsizetype rowCount = 0;
    int firstColumn = 0;
    int columnCount = 0;
};

// All cells of a row, as shown.
using RowCells = std::function<QStringList(qsizetype row)>;

// The cell as a spreadsheet reads it back: a cell holding a tab, a line break or
// a quote is put in quotes, its quotes doubled.
QString cellForPaste(const QString& cell);

// The block's cells, with the block's captions as a first line when captions are
// given. progress counts rows and can stop the work: nothing is returned then.
std::optional<QString> copiedText(const CellBlock& block, const RowCells& rowCells,
                                  const QStringList* captions = nullptr,
                                  LoadProgress* progress = nullptr);
