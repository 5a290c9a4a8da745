#include "ui/TextFit.h"

#include <algorithm>
#include <QAbstractButton>
#include <QLabel>
#include <QLayout>

namespace {

QList<QWidget*> textWidgets(QWidget* window) {
    QList<QWidget*> out;
    for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const auto* label = qobject_cast<QLabel*>(child);
        if ((label && !label->text().isEmpty()) || qobject_cast<QAbstractButton*>(child))
            out.append(child);
    }
    return out;
}

bool wraps(const QWidget* widget) {
    const auto* label = qobject_cast<const QLabel*>(widget);
    return label && label->wordWrap();
}

// What the widget's text needs: a wrapped label keeps its width unless a word is
// wider, and takes the height its lines need at that width.
QSize neededSize(QWidget* widget) {
    if (!wraps(widget))
        return widget->sizeHint();
    auto* label = static_cast<QLabel*>(widget);
    const QRect lines = label->fontMetrics().boundingRect(
        QRect(0, 0, label->contentsRect().width(), QWIDGETSIZE_MAX), Qt::TextWordWrap,
        label->text());
    const QMargins frame = label->contentsMargins();
    const int width = std::max(label->width(), lines.width() + frame.left() + frame.right());
    return {width, label->heightForWidth(width)};
}

bool overlap(int a, int aLength, int b, int bLength) {
    return a < b + bLength && b < a + aLength;
}

// Widens widget by delta and moves along what stands right of it in its band,
// and with those what stands right of them or in a column with them, so that
// the controls keep their rows and columns.
void widen(QWidget* widget, int delta, const QList<QWidget*>& siblings) {
    const int right = widget->x() + widget->width();
    QList<QWidget*> moved{widget};
    for (qsizetype i = 0; i < moved.size(); ++i) {
        const QWidget* mover = moved[i];
        for (QWidget* other : siblings) {
            const bool inBand = other->x() >= mover->x() + mover->width() &&
                                overlap(other->y(), other->height(), mover->y(), mover->height());
            const bool inColumn = mover != widget && other->x() == mover->x();
            if (other->x() >= right && (inBand || inColumn) && !moved.contains(other))
                moved.append(other);
        }
    }
    for (QWidget* other : moved.mid(1))
        other->move(other->x() + delta, other->y());
    widget->resize(widget->width() + delta, widget->height());
}

void heighten(QWidget* widget, int delta, const QList<QWidget*>& siblings) {
    const int bottom = widget->y() + widget->height();
    for (QWidget* other : siblings) {
        if (other != widget && other->y() >= bottom &&
            overlap(other->x(), other->width(), widget->x(), widget->width()))
            other->move(other->x(), other->y() + delta);
    }
    widget->resize(widget->width(), widget->height() + delta);
}

} // namespace

void fitTextByPosition(QWidget* window) {
    if (window->layout())
        return;
    window->ensurePolished();
    const QRect before = window->childrenRect();
    const QList<QWidget*> siblings = window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    QList<QWidget*> widgets = textWidgets(window);
    std::sort(widgets.begin(), widgets.end(),
              [](QWidget* a, QWidget* b) { return a->x() < b->x(); });
    for (QWidget* widget : widgets) {
        const int delta = neededSize(widget).width() - widget->width();
        if (delta > 0)
            widen(widget, delta, siblings);
    }
    std::sort(widgets.begin(), widgets.end(),
              [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
    for (QWidget* widget : widgets) {
        const int delta = neededSize(widget).height() - widget->height();
        if (delta <= 0)
            continue;
        // Buttons keep their height: the style's padding is not the text's need.
        if (wraps(widget))
            heighten(widget, delta, siblings);
        else if (qobject_cast<QLabel*>(widget))
            widget->resize(widget->width(), widget->height() + delta);
    }
    const QRect after = window->childrenRect();
    window->resize(window->width() + std::max(0, after.right() - before.right()),
                   window->height() + std::max(0, after.bottom() - before.bottom()));
}
