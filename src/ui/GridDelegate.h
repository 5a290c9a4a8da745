#pragma once

#include <QColor>
#include <QStyledItemDelegate>

// Paints the grid's cells: cream rows with every second data row from the second
// on in light yellow, and the text 5 pixels right of and 2 pixels below the
// cell's corner.
class GridDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static constexpr QColor kCream{255, 251, 240};
    static constexpr QColor kLightYellow{255, 255, 144};

    // The background of data row (0 for the first line), before selection.
    static bool isBandedRow(int row) { return row % 2 == 1; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};
