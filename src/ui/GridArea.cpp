#include "ui/GridArea.h"

#include <algorithm>
#include <QEvent>
#include <QWidget>

GridArea::GridArea(QWidget* window, const Parts& parts)
    : m_window(window), m_parts(parts), m_top(parts.grid->y()) {
    m_window->installEventFilter(this);
    m_parts.findBar->installEventFilter(this);
    m_parts.filterBar->installEventFilter(this);
}

bool GridArea::eventFilter(QObject* watched, QEvent* event) {
    const bool bar = watched == m_parts.findBar || watched == m_parts.filterBar;
    if ((bar && (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)) ||
        (watched == m_window && event->type() == QEvent::Resize))
        layOut();
    return QObject::eventFilter(watched, event);
}

void GridArea::layOut() {
    QWidget* const grid = m_parts.grid;
    QWidget* const notice = m_parts.notice;
    QWidget* const reload = m_parts.reload;
    const int width = m_window->width();
    const int margin = grid->x();
    int bottom = m_window->height() - margin;
    if (!m_parts.findBar->isHidden()) {
        const int barHeight = m_parts.findBar->sizeHint().height();
        bottom -= barHeight;
        m_parts.findBar->setGeometry(margin, bottom, width - 2 * margin, barHeight);
    }
    // A notice about the file stands in a strip of its own above the grid, the
    // button that reads the file again at its right when the file has changed.
    int top = m_top;
    if (!notice->isHidden()) {
        const int reloadWidth = reload->isHidden() ? 0 : reload->sizeHint().width();
        const int noticeWidth = width - 2 * margin - (reloadWidth ? reloadWidth + margin : 0);
        const int noticeHeight = std::max(notice->heightForWidth(noticeWidth),
                                          reloadWidth ? reload->sizeHint().height() : 0);
        notice->setGeometry(margin, top, noticeWidth, noticeHeight);
        if (reloadWidth)
            reload->setGeometry(width - margin - reloadWidth, top, reloadWidth,
                                reload->sizeHint().height());
        top += noticeHeight + margin / 2;
    }
    if (!m_parts.filterBar->isHidden()) {
        const int barHeight = m_parts.filterBar->sizeHint().height();
        m_parts.filterBar->setGeometry(margin, top, width - 2 * margin, barHeight);
        top += barHeight;
    }
    grid->setGeometry(margin, top, width - 2 * margin, std::max(0, bottom - top));
}
