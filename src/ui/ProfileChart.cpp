/*
 * Draws counted bars as a histogram of upright columns or as a list of labelled lying bars, and
 * reports clicks on the latter. setBars() stores the bars with their largest count, and barRect()
 * works out each rectangle on demand from these and the widget's size, so no geometry needs
 * refreshing after a resize. Painting uses barRect(), while hovering, clicks and tooltips find
 * their bar through barAt(), which searches the same rectangles. m_hovered is the index of the lit
 * bar, or -1 for none.
 */
#include "ui/ProfileChart.h"

#include <algorithm>
#include <QHelpEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

ProfileChart::ProfileChart(QWidget* parent) : QWidget(parent) {
    // Without tracking, Qt sends move events only while a button is down, and bars would not light
    // up under a passing mouse.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ProfileChart::setBars(Shape shape, std::vector<Bar> bars, const QString& low,
                           const QString& high) {
    m_shape = shape;
    m_bars = std::move(bars);
    m_low = low;
    m_high = high;
    m_most = 0;
    for (const Bar& bar : m_bars)
        m_most = std::max(m_most, bar.count);
    // An index into the old bars could lie past the end of the new ones.
    m_hovered = -1;
    setCursor(m_shape == Shape::TopValues && !m_bars.empty() ? Qt::PointingHandCursor
                                                             : Qt::ArrowCursor);
    // The height of a list depends on the number of bars, so the layout has to ask for the size
    // again, besides the repaint.
    updateGeometry();
    update();
}

int ProfileChart::lineHeight() const {
    return fontMetrics().height() + fontMetrics().height() / 4;
}

QSize ProfileChart::sizeHint() const {
    const int line = lineHeight();
    const int width = fontMetrics().averageCharWidth() * 40;
    if (m_shape == Shape::Histogram)
        return {width, line * 9};
    // One line at least, which leaves room for the notice of an empty chart. With lines of 20
    // pixels, 10 bars ask for 210: plotArea() starts 5 down, the bars take 200 and 5 remain below.
    return {width, line * int(std::max<std::size_t>(1, m_bars.size())) + line / 2};
}

QSize ProfileChart::minimumSizeHint() const {
    // Only the width may shrink, to half the hint; the height stays that of sizeHint(), in line
    // with the fixed vertical policy.
    return {fontMetrics().averageCharWidth() * 20, sizeHint().height()};
}

QRect ProfileChart::plotArea() const {
    const int margin = fontMetrics().averageCharWidth();
    QRect area = rect().adjusted(margin, lineHeight() / 4, -margin, 0);
    // A histogram gives up its lowest line to the two end labels: at height 180 with lines of 20,
    // the plot's last row is 159.
    if (m_shape == Shape::Histogram)
        area.setBottom(height() - lineHeight() - 1);
    return area;
}

QRect ProfileChart::barRect(int i) const {
    if (i < 0 || i >= barCount())
        return {};
    const QRect area = plotArea();
    if (m_shape == Shape::TopValues) {
        const int line = lineHeight();
        return {area.left(), area.top() + i * line, area.width(), line};
    }
    // Each right edge is worked out as the next bar's left edge, so rounding leaves no gaps: 3
    // bars over 100 pixels have edges at 0, 33, 66 and 100. The product is taken in 64 bits, as
    // width times index could overflow an int.
    const int left = area.left() + int(qint64(area.width()) * i / barCount());
    const int right = area.left() + int(qint64(area.width()) * (i + 1) / barCount());
    // Scaled to the largest count: 25 of 100 in a plot 200 high gives 50. When all counts are 0
    // the height is 0 and the division is avoided.
    const int height = m_most > 0 ? int(area.height() * m_bars[std::size_t(i)].count / m_most) : 0;
    // QRect's bottom() is the last row inside, hence the + 1: with bottom 199 and height 50, the
    // bar covers rows 150 to 199. With more bars than pixels, each still gets a width of 1 and
    // neighbours share columns.
    return {left, area.bottom() - height + 1, std::max(1, right - left), height};
}

int ProfileChart::barAt(QPoint point) const {
    for (int i = 0; i < barCount(); ++i) {
        QRect box = barRect(i);
        // This makes even a bar of count 0, whose rectangle has no height, open to hovering and
        // tooltips over its full column.
        if (m_shape == Shape::Histogram)
            box.setTop(plotArea().top()); // the room above a short bar is its own
        if (box.contains(point))
            return i;
    }
    return -1;
}

void ProfileChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    if (m_bars.empty()) {
        painter.setPen(palette().color(QPalette::PlaceholderText));
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("Nothing to draw"));
        return;
    }
    if (m_shape == Shape::Histogram)
        paintHistogram(painter);
    else
        paintTopValues(painter);
}

void ProfileChart::paintHistogram(QPainter& painter) {
    const QColor bar = palette().color(QPalette::Highlight);
    const QRect area = plotArea();
    for (int i = 0; i < barCount(); ++i) {
        const QRect box = barRect(i);
        // A gap between bars once they are wide enough to spare one.
        const QRect shown = box.width() > 4 ? box.adjusted(0, 0, -1, 0) : box;
        painter.fillRect(shown, i == m_hovered ? bar.lighter(130) : bar);
    }
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawLine(area.bottomLeft(), area.bottomRight());
    const QRect labels(area.left(), area.bottom() + 2, area.width(), lineHeight());
    // Each label gets half the width and is shortened to it, so the two cannot run into each
    // other. The low one loses its end, the high one its start.
    const int half = labels.width() / 2;
    const QFontMetrics metrics = fontMetrics();
    painter.drawText(labels.adjusted(0, 0, -half, 0), Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(m_low, Qt::ElideRight, half));
    painter.drawText(labels.adjusted(half, 0, 0, 0), Qt::AlignRight | Qt::AlignVCenter,
                     metrics.elidedText(m_high, Qt::ElideLeft, labels.width() - half));
}

void ProfileChart::paintTopValues(QPainter& painter) {
    const QColor bar = palette().color(QPalette::Highlight);
    const QColor text = palette().color(QPalette::WindowText);
    const QFontMetrics metrics = fontMetrics();
    const QLocale locale;
    int countWidth = 0;
    // The widest count is found before anything is drawn, so that the bars share one scale and the
    // longest still leaves room for its number.
    for (const Bar& b : m_bars)
        countWidth =
            std::max(countWidth, metrics.horizontalAdvance(locale.toString(b.count, 'f', 0)));
    const int gap = metrics.averageCharWidth();
    for (int i = 0; i < barCount(); ++i) {
        const Bar& b = m_bars[std::size_t(i)];
        const QRect line = barRect(i);
        const int labelWidth = line.width() * 2 / 5;
        const QRect label(line.left(), line.top(), labelWidth - gap, line.height());
        const int room = std::max(1, line.width() - labelWidth - countWidth - gap);
        // The inner max keeps the divisor above zero, the outer one leaves a sliver of 1 pixel for
        // a count too small to show at this scale.
        const int length = std::max(1, int(room * b.count / std::max(1.0, m_most)));
        const QRect box(line.left() + labelWidth, line.top() + line.height() / 6, length,
                        line.height() - line.height() / 3);
        // The hover background covers the whole line, so it has to be painted before the bar and
        // the texts.
        if (i == m_hovered)
            painter.fillRect(line, palette().color(QPalette::AlternateBase));
        painter.fillRect(box, i == m_hovered ? bar.lighter(130) : bar);
        painter.setPen(text);
        const QString shown = b.label.isEmpty() ? QStringLiteral("(empty)") : b.label;
        painter.drawText(label, Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(shown, Qt::ElideRight, label.width()));
        painter.drawText(QRect(box.right() + gap, line.top(), countWidth + gap, line.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, locale.toString(b.count, 'f', 0));
    }
}

void ProfileChart::mouseMoveEvent(QMouseEvent* event) {
    const int at = barAt(event->position().toPoint());
    // With tracking on, moves arrive constantly; a repaint is asked for only when another bar, or
    // none, comes under the mouse.
    if (at != m_hovered) {
        m_hovered = at;
        update();
    }
    QWidget::mouseMoveEvent(event);
}

void ProfileChart::mouseReleaseEvent(QMouseEvent* event) {
    const int at = barAt(event->position().toPoint());
    // Histogram bars do not answer clicks, which matches the plain arrow cursor setBars() gives
    // them.
    if (event->button() == Qt::LeftButton && at >= 0 && m_shape == Shape::TopValues)
        emit barClicked(at);
    QWidget::mouseReleaseEvent(event);
}

void ProfileChart::leaveEvent(QEvent* event) {
    m_hovered = -1;
    update();
    QWidget::leaveEvent(event);
}

bool ProfileChart::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int at = barAt(help->pos());
        // Off the bars, a tip still showing from the last one is taken down. Returning true marks
        // the event as handled.
        if (at < 0) {
            QToolTip::hideText();
            return true;
        }
        const Bar& bar = m_bars[std::size_t(at)];
        QToolTip::showText(help->globalPos(),
                           QStringLiteral("%1: %L2").arg(bar.label).arg(qint64(bar.count)), this);
        return true;
    }
    // Sizes here derive from the font's metrics, so a new font changes the size hint. The event
    // still goes on to QWidget.
    if (event->type() == QEvent::FontChange)
        updateGeometry();
    return QWidget::event(event);
}
