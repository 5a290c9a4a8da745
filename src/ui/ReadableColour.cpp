#include "ui/ReadableColour.h"

#include <algorithm>
#include <cmath>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QStyle>
#include <QTimer>
#include <QWidget>

namespace {

double luminance(const QColor& colour) {
    const auto linear = [](double c) {
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
}

const char* const kDesignedSheet = "quorvelDesignedStyleSheet";

// Gives each label of window whose text does not read well on the window's
// background a readable colour of its own, starting from its designed style
// sheet each time.
void applyTo(QWidget* window) {
    for (QLabel* label : window->findChildren<QLabel*>())
        ReadableColour::keepLabelReadable(label);
}

// Applies the readable colours again when the desktop's palette changes.
class PaletteWatch : public QObject {
public:
    explicit PaletteWatch(QWidget* window) : QObject(window), m_window(window) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Once every widget has its new palette.
        if (watched == m_window && event->type() == QEvent::ApplicationPaletteChange)
            QTimer::singleShot(0, this, [this] { applyTo(m_window); });
        return false;
    }

private:
    QWidget* m_window;
};

} // namespace

namespace ReadableColour {

double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor on(const QColor& background, const QColor& designed) {
    if (contrast(designed, background) >= kReadable)
        return designed;
    const bool lighter = contrast(Qt::white, background) > contrast(Qt::black, background);
    const QColor hsl = designed.toHsl();
    const int step = lighter ? 1 : -1;
    for (int l = hsl.lightness(); l >= 0 && l <= 255; l += step) {
        const QColor candidate = QColor::fromHsl(hsl.hslHue(), hsl.hslSaturation(), l);
        if (contrast(candidate, background) >= kReadable)
            return QColor(candidate.rgb());
    }
    return lighter ? QColor(Qt::white) : QColor(Qt::black);
}

void keepLabelReadable(QLabel* label) {
    const QColor background = QApplication::palette(label->window()).color(QPalette::Window);
    QVariant designed = label->property(kDesignedSheet);
    if (!designed.isValid()) {
        designed = label->styleSheet();
        label->setProperty(kDesignedSheet, designed);
    }
    // A colour given before would win over the designed one, which may have
    // changed with a property the window's style sheet looks at.
    label->setStyleSheet(designed.toString());
    label->style()->unpolish(label);
    label->style()->polish(label);
    const QColor text = label->palette().color(label->foregroundRole());
    const QColor readable = ReadableColour::on(background, text);
    if (readable != text)
        label->setStyleSheet(designed.toString() +
                             QStringLiteral("\ncolor: %1;").arg(readable.name()));
}

void keepReadable(QWidget* window) {
    applyTo(window);
    new PaletteWatch(window);
}

} // namespace ReadableColour
