/*
 * Makes room for texts among widgets placed by coordinates, then enlarges the window around them.
 * growToHold() reads the children's geometry as it stands, so rows have to be flowed before it is
 * called.
 */
#include "ui/TextRoom.h"

#include <algorithm>
#include <QAbstractButton>
#include <QLabel>

namespace TextRoom {

bool showsText(const QWidget* widget) {
    return qobject_cast<const QLabel*>(widget) || qobject_cast<const QAbstractButton*>(widget);
}

void flowRow(std::initializer_list<QWidget*> row, int gap) {
    int right = -1;
    for (QWidget* widget : row) {
        QRect place = widget->geometry();
        if (showsText(widget)) {
            const QSize needed = widget->sizeHint();
            place.setWidth(std::max(place.width(), needed.width()));
            if (qobject_cast<const QLabel*>(widget))
                place.setHeight(std::max(place.height(), needed.height()));
        }
        // -1 stands for no widget yet, so the first keeps its left edge. With gap 6, a label at 10
        // widened to 70 ends at 80, and a neighbour designed at 75 moves to 86.
        if (right >= 0)
            place.moveLeft(std::max(place.left(), right + gap));
        widget->setGeometry(place);
        right = place.x() + place.width();
    }
}

void growToHold(QWidget* window, int rightMargin, int bottomMargin, const QWidget* except) {
    int right = window->width(), bottom = window->height();
    for (const QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child == except)
            continue;
        // QRect::right() is the last pixel inside, hence the + 1.
        right = std::max(right, child->geometry().right() + 1 + rightMargin);
        bottom = std::max(bottom, child->geometry().bottom() + 1 + bottomMargin);
    }
    window->resize(right, bottom);
    window->setMinimumSize(right, bottom);
}

} // namespace TextRoom
