#pragma once

#include <QString>
#include <QWidget>
#include <vector>

// The column profile's picture, painted here rather than by Qt Charts: a few
// bars need no chart module, and the program takes on no new dependency.
// Two shapes: a histogram (upright bars side by side, the range's ends below
// them) and the top values (one labelled bar a line, the count after it). A bar
// of the top values can be clicked; sizes follow the font, colours the palette.
class ProfileChart : public QWidget {
    Q_OBJECT
public:
    enum class Shape { Histogram, TopValues };
    struct Bar {
        QString label; // a top value; a histogram bin's range, shown as its tip
        double count = 0;
    };

    explicit ProfileChart(QWidget* parent = nullptr);

    // Shows bars; low and high name a histogram's ends.
    void setBars(Shape shape, std::vector<Bar> bars, const QString& low = {},
                 const QString& high = {});
    void clear() { setBars(Shape::TopValues, {}); }
    int barCount() const { return int(m_bars.size()); }
    Shape shape() const { return m_shape; }
    // Where bar i is drawn (its whole line for the top values).
    QRect barRect(int i) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // A bar of the top values was clicked.
    void barClicked(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    int lineHeight() const;
    QRect plotArea() const;
    int barAt(QPoint point) const;
    void paintHistogram(class QPainter& painter);
    void paintTopValues(class QPainter& painter);

    Shape m_shape = Shape::TopValues;
    std::vector<Bar> m_bars;
    QString m_low, m_high;
    double m_most = 0;
    int m_hovered = -1;
};
