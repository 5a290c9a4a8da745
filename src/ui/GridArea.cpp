/*
 * Places the widgets of a window area by hand: an event filter runs layOut when the window is
 * resized or when a bar or the side panel is shown or hidden. layOut takes the find bar off the
 * bottom, the folded controls, notice and filter bar off the top and the panel off the right, and
 * gives the grid the rest. The notice and its buttons are not watched, so a change to them needs
 * its own call to layOut.
 */
#include "ui/GridArea.h"

#include <algorithm>
#include <QEvent>
#include <QWidget>

GridArea::GridArea(QWidget* window, const Parts& parts)
    : m_window(window), m_parts(parts), m_top(parts.grid->y()) {
    takePlaces();
    m_window->installEventFilter(this);
    m_parts.findBar->installEventFilter(this);
    m_parts.filterBar->installEventFilter(this);
    m_parts.sidePanel->installEventFilter(this);
}

bool GridArea::eventFilter(QObject* watched, QEvent* event) {
    const bool bar =
        watched == m_parts.findBar || watched == m_parts.filterBar || watched == m_parts.sidePanel;
    // The ToParent events come even while the window itself is hidden, which matches the
    // isHidden() tests in layOut: both go by the widget's own state.
    if ((bar && (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)) ||
        (watched == m_window && event->type() == QEvent::Resize))
        layOut();
    return QObject::eventFilter(watched, event);
}

void GridArea::takePlaces() {
    m_designed.clear();
    m_wideWidth = 0;
    for (const QWidget* control : m_parts.folding) {
        m_designed.push_back(control->geometry());
        // right() is the last pixel inside, hence the + 1: a control at 500, 100 wide, with a
        // margin of 8 needs a window of 608.
        m_wideWidth = std::max(m_wideWidth, control->geometry().right() + 1 + m_parts.grid->x());
    }
}

int GridArea::foldedWidth() const {
    const int margin = m_parts.grid->x();
    int width = margin;
    for (const QRect& place : m_designed)
        width += place.width() + margin;
    return width;
}

int GridArea::placeFolding() {
    const bool folded = m_window->width() < m_wideWidth;
    const int margin = m_parts.grid->x();
    int left = margin, height = 0;
    for (size_t i = 0; i < m_parts.folding.size(); ++i) {
        const QRect& place = m_designed[i];
        m_parts.folding[i]->setGeometry(folded ? QRect(QPoint(left, m_top), place.size()) : place);
        left += place.width() + margin;
        height = std::max(height, place.height());
    }
    // With m_top 40, a tallest control of 24 and a margin of 8, the rest starts at 72.
    return folded ? m_top + height + margin : m_top;
}

void GridArea::layOut() {
    QWidget* const grid = m_parts.grid;
    QWidget* const notice = m_parts.notice;
    const int width = m_window->width();
    // layOut puts the grid back at this same x each time, so the margin holds from call to call.
    const int margin = grid->x();
    int bottom = m_window->height() - margin;
    if (!m_parts.findBar->isHidden()) {
        const int barHeight = m_parts.findBar->sizeHint().height();
        bottom -= barHeight;
        m_parts.findBar->setGeometry(margin, bottom, width - 2 * margin, barHeight);
    }
    // A notice about the file stands in a strip of its own above the grid, the
    // buttons that act on it at its right.
    int top = placeFolding();
    if (!notice->isHidden()) {
        int buttonsWidth = 0, buttonsHeight = 0;
        for (QWidget* button : m_parts.buttons) {
            if (button->isHidden())
                continue;
            buttonsWidth += button->sizeHint().width() + margin;
            buttonsHeight = std::max(buttonsHeight, button->sizeHint().height());
        }
        // The buttons' widths come off first, because the notice's height depends on the width
        // left: 800 with margins of 8 and one button of 100 leaves 676.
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
    // In a window too low for its bars, bottom can lie above top; the height is then 0, not
    // negative.
    grid->setGeometry(margin, top, gridWidth, std::max(0, bottom - top));
}
