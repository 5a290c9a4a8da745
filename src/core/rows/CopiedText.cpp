/*
 * Builds the pasted text in one string, row by row: each row is fetched through rowCells, cut to
 * the block's columns and quoted cell by cell.
 */
#include "core/rows/CopiedText.h"

#include "core/split/Quoting.h"
#include "core/work/LoadProgress.h"

namespace {

void appendLine(QString& out, const QStringList& cells, const CellBlock& block) {
    for (int c = 0; c < block.columnCount; ++c) {
        if (c > 0)
            out += u'\t';
        // value() gives an empty string past the end of the list, so a short row still gets its
        // tabs and later columns stay aligned.
        out += cellForPaste(cells.value(block.firstColumn + c));
    }
}

} // namespace

QString cellForPaste(const QString& cell) {
    return Quoting::quotedField(cell, u"\t", Quoting::Rule{});
}

std::optional<QString> copiedText(const CellBlock& block, const RowCells& rowCells,
                                  const QStringList* captions, LoadProgress* progress) {
    constexpr qsizetype kRowsBetweenLooks = 4096;
    if (progress)
        progress->begin(std::uint64_t(std::max<qsizetype>(1, block.rowCount)));
    QString out;
    if (captions)
        appendLine(out, *captions, block);
    for (qsizetype i = 0; i < block.rowCount; ++i) {
        // The line feed goes before a row, not after it, so the text ends without one.
        if (captions || i > 0)
            out += u'\n';
        appendLine(out, rowCells(block.firstRow + i), block);
        if (progress && i % kRowsBetweenLooks == kRowsBetweenLooks - 1) {
            progress->advance(kRowsBetweenLooks);
            if (progress->cancelled())
                return std::nullopt;
        }
    }
    return out;
}
