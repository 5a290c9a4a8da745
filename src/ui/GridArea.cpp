#include "ui/GridArea.h"

#include <algorithm>
#include <QEvent>
#include <QWidget>

GridArea::GridArea(QWidget* window, const Parts& parts)
    : m_window(window), m_parts(parts), m_top(parts.grid->y()) {
    m_window->installEventFilter(this);
    m_parts.findBar->installEventFilter(this);
    m_parts.filterBar->installEventFilter(this);
    m_parts.sidePanel->installEventFilter(this);
}

bool GridArea::eventFilter(QObject* watched, QEvent* event) {
    const bool bar =
        watched == m_parts.findBar || watched == m_parts.filterBar || watched == m_parts.sidePanel;
    if ((bar && (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)) ||
        (watched == m_window && event->type() == QEvent::Resize))
        layOut();
    return QObject::eventFilter(watched, event);
}

void GridArea::layOut() {
    QWidget* const grid = m_parts.grid;
    QWidget* const notice = m_parts.notice;
    const int width = m_window->width();
    const int margin = grid->x();
    int bottom = m_window->height() - margin;
    if (!m_parts.findBar->isHidden()) {
        const int barHeight = m_parts.findBar->sizeHint().height();
        bottom -= barHeight;
        m_parts.findBar->setGeometry(margin, bottom, width - 2 * margin, barHeight);
    }
    // A notice about the file stands in a strip of its own above the grid, the
    // buttons that act on it at its right.
    int top = m_top;
    if (!notice->isHidden()) {
        int buttonsWidth = 0, buttonsHeight = 0;
        for (QWidget* button : m_parts.buttons) {
            if (button->isHidden())
                continue;
            buttonsWidth += button->sizeHint().width() + margin;
            buttonsHeight = std::max(buttonsHeight, button->sizeHint().height());
        }
        const int noticeWidth = width - 2 * margin - buttonsWidth;
        const int noticeHeight = std::max(notice->heightForWidth(noticeWidth), buttonsHeight);
        notice->setGeometry(margin, top, noticeWidth, noticeHeight);
        int left = margin + noticeWidth;
        for (QWidget* button : m_parts.buttons) {
            if (button->isHidden())
                continue;
            const QSize size = button->sizeHint();
            button->setGeometry(left + margin, top, size.width(), size.height());
            left += size.width() + margin;
        }
        top += noticeHeight + margin / 2;
    }
    if (!m_parts.filterBar->isHidden()) {
        const int barHeight = m_parts.filterBar->sizeHint().height();
        m_parts.filterBar->setGeometry(margin, top, width - 2 * margin, barHeight);
        top += barHeight;
    }
    int gridWidth = width - 2 * margin;
    if (QWidget* panel = m_parts.sidePanel; !panel->isHidden()) {
        // The panel as wide as it asks, up to half the area.
        const int panelWidth = std::min(
            std::max(panel->sizeHint().width(), panel->minimumSizeHint().width()), gridWidth / 2);
        gridWidth -= panelWidth + margin;
        panel->setGeometry(margin + gridWidth + margin, top, panelWidth, std::max(0, bottom - top));
    }
    grid->setGeometry(margin, top, gridWidth, std::max(0, bottom - top));
}
