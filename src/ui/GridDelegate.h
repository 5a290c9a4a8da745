#pragma once

#include <QColor>
#include <QStyledItemDelegate>

class QAbstractItemView;
class QFontMetrics;
class QPalette;

// Paints the grid's cells: every second data row from the second on in the
// palette's alternate base colour, the others in its base colour, selected cells
// in the selection colours on every row, and the text kTextLeft pixels right of
// and 2 pixels below the cell's corner, on one line. Text that does not fit
// before the cell's right edge ends in an ellipsis.
class GridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static constexpr QColor kCream{255, 251, 240};
    static constexpr QColor kLightYellow{255, 255, 144};

    static constexpr int kTextLeft = 5;
    static constexpr int kTextRight = 4; // room kept between the text and the right edge
    // No cell is wider than the screen: a cell paints no more characters than these.
    static constexpr qsizetype kMostPaintedCharacters = 2000;

    // What a line break inside a field shows as: rows keep one height, which the
    // grid's scrolling through millions of rows counts on, so a field's lines are
    // shown on one line, joined by this mark.
    static constexpr char16_t kLineBreakMark = u'\u21b5';
    // text with each line break (CR LF, CR or LF) as kLineBreakMark.
    static QString oneLine(const QString& text);

    // The width of a cell that shows text of textWidth pixels whole.
    static int cellNeeds(int textWidth) { return kTextLeft + textWidth + kTextRight; }
    // The text a cell of cellWidth pixels shows: text whole, or as much as fits
    // followed by an ellipsis.
    static QString shownText(const QString& text, const QFontMetrics& metrics, int cellWidth);

    // The background of data row (0 for the first line), before selection.
    static bool isBandedRow(int row) { return row % 2 == 1; }

    // The grid's bands are cream and light yellow where the palette's text reads
    // well on them; on a dark palette its own base colours stay.
    static void useBands(QPalette& palette);
    // Gives grid the bands now and again whenever the desktop's palette changes.
    static void keepBands(QAbstractItemView* grid);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};
