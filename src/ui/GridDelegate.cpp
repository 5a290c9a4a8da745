#include "ui/GridDelegate.h"

#include <QPainter>

void GridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
    const bool selected = option.state & QStyle::State_Selected;
    QColor background = selected ? option.palette.color(QPalette::Highlight) : kCream;
    if (isBandedRow(index.row()))
        background = kLightYellow;
    painter->fillRect(option.rect, background);

    const QString text = index.data(Qt::DisplayRole).toString();
    if (text.isEmpty())
        return;
    painter->save();
    painter->setFont(option.font);
    painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    // The text may run past the cell; the cells to its right paint over it.
    const QPoint baseline(option.rect.left() + 5,
                          option.rect.top() + 2 + QFontMetrics(option.font).ascent());
    // No cell is wider than the screen, so a long field is cut before it is laid out.
    constexpr qsizetype kMostPaintedCharacters = 2000;
    painter->drawText(baseline, text.left(kMostPaintedCharacters));
    painter->restore();
}
