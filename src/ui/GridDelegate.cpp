/*
 * Paints a grid's cells in banded rows, each text on one line, and keeps the band colours in the
 * grid's palette. useBands writes the two colours, keepBands writes them again when the
 * application's palette changes, and paint only reads them from its option. paint fills the cell
 * and draws the focus frame first, then has shownText cut the text, turn line breaks into marks
 * through oneLine, and elide it to the cell's width.
 */
#include "ui/GridDelegate.h"

#include "ui/ReadableColour.h"

#include <algorithm>
#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QPalette>

void GridDelegate::useBands(QPalette& palette) {
    using ReadableColour::contrast, ReadableColour::kReadable;
    const QColor text = palette.color(QPalette::Text);
    // Both bands or neither: if the text colour is too close to one of them, the palette stays as
    // it came.
    if (contrast(text, kCream) < kReadable || contrast(text, kLightYellow) < kReadable)
        return;
    palette.setColor(QPalette::Base, kCream);
    palette.setColor(QPalette::AlternateBase, kLightYellow);
}

void GridDelegate::keepBands(QAbstractItemView* grid) {
    // A child of the grid, so it goes with it, and its filter returns false, so the grid still
    // gets the event.
    class PaletteWatch : public QObject {
    public:
        explicit PaletteWatch(QAbstractItemView* grid) : QObject(grid), m_grid(grid) {
            grid->installEventFilter(this);
            apply();
        }
        void apply() {
            // Starts from the application's palette, not the grid's own, which would carry the old
            // bands into a new theme.
            QPalette palette = QApplication::palette(m_grid);
            useBands(palette);
            m_grid->setPalette(palette);
        }

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override {
            // Not PaletteChange, which setPalette in apply sends to the grid itself and which
            // would call apply again.
            if (watched == m_grid && event->type() == QEvent::ApplicationPaletteChange)
                apply();
            return false;
        }

    private:
        QAbstractItemView* m_grid;
    };
    new PaletteWatch(grid);
}

void GridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette::ColorGroup group = !(option.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : option.state & QStyle::State_Active   ? QPalette::Active
                                                                               : QPalette::Inactive;
    const QPalette::ColorRole background = selected                   ? QPalette::Highlight
                                           : isBandedRow(index.row()) ? QPalette::AlternateBase
                                                                      : QPalette::Base;
    painter->fillRect(option.rect, option.palette.color(group, background));
    if (option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(option);
        focus.backgroundColor = option.palette.color(group, background);
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
    }

    // The text is made before the painter is touched: should that throw (no
    // memory for it), the cell stays empty and the paint goes on.
    QString shown;
    const QFontMetrics metrics(option.font);
    try {
        const QString text = index.data(Qt::DisplayRole).toString();
        shown = text.isEmpty() ? QString() : shownText(text, metrics, option.rect.width());
    } catch (...) {
        return;
    }
    if (shown.isEmpty())
        return;
    painter->save();
    painter->setFont(option.font);
    painter->setPen(
        option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
    // drawText takes the baseline, not the top: a cell at 100 with an ascent of 12 has it at 114.
    const QPoint baseline(option.rect.left() + kTextLeft, option.rect.top() + 2 + metrics.ascent());
    painter->drawText(baseline, shown);
    painter->restore();
}

QString GridDelegate::oneLine(const QString& text) {
    const auto isBreak = [](QChar c) { return c == u'\n' || c == u'\r'; };
    if (std::none_of(text.begin(), text.end(), isBreak))
        return text;
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!isBreak(text[i])) {
            shown.append(text[i]);
            continue;
        }
        shown.append(QChar(kLineBreakMark));
        // A "\r\n" pair is one break and gets one mark, while "\n\r" gets two.
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
    }
    return shown;
}

QString GridDelegate::shownText(const QString& text, const QFontMetrics& metrics, int cellWidth) {
    // A long field is cut before it is laid out.
    const int room = std::max(0, cellWidth - kTextLeft - kTextRight);
    // Cut before oneLine as well, so a huge field costs no more than a short one. The ellipsis is
    // added by hand, since elidedText adds none when the cut text fits the cell.
    if (text.size() > kMostPaintedCharacters)
        return metrics.elidedText(oneLine(text.left(kMostPaintedCharacters)) + QChar(0x2026),
                                  Qt::ElideRight, room);
    return metrics.elidedText(oneLine(text), Qt::ElideRight, room);
}
