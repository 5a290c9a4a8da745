/*
 * Fits windows to their screen's available area, counting the frame around them, and keeps a
 * window's geometry through Settings. centreOnScreen() and keepOnScreen() shrink the window first
 * and only then pass a frame corner to placeFrame(), as the position depends on the final size.
 * placeWhenShown() restores the kept geometry at once but leaves the fitting to the first show
 * event.
 */
#include "ui/WindowPlacement.h"

#include "platform/Settings.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>

namespace {

QRect availableArea(const QWidget* window) {
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

QMargins frameOf(const QWidget* window) {
    const QRect outer = window->frameGeometry(), inner = window->geometry();
    const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(),
                         outer.right() - inner.right(), outer.bottom() - inner.bottom());
    if (!frame.isNull())
        return frame;
    return {0, window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window), 0, 0};
}

// Shrinks window to its room, below its minimum and fixed sizes where need be.
void fitRoom(QWidget* window) {
    const QSize room = roomOnScreen(window);
    // An empty room, as when there is no screen, leaves the window's size alone.
    if (room.isEmpty() || (window->width() <= room.width() && window->height() <= room.height()))
        return;
    // The minimum goes first because resize() does not go below it. A window fixed at 900 high in
    // a room of 700 gets a minimum of 700 and can then shrink.
    window->setMinimumSize(window->minimumSize().boundedTo(room));
    window->resize(window->size().boundedTo(room));
}

// Moves window so that its frame's top left corner is at topLeft, the frame
// inside area as far as it goes.
void placeFrame(QWidget* window, QPoint topLeft, const QRect& area) {
    const QMargins frame = frameOf(window);
    const QRect outer(topLeft, window->size().grownBy(frame));
    // In an area from 0 to 1919, a frame 800 wide asked for at 1500 lands at 1920 - 800 = 1120.
    // The outer max wins when the frame is larger than the area, so its left and top edges stay in
    // sight.
    const int x = std::max(area.left(), std::min(outer.left(), area.right() + 1 - outer.width()));
    const int y = std::max(area.top(), std::min(outer.top(), area.bottom() + 1 - outer.height()));
    // Before the window manager has framed it, a window is placed by its inside.
    const bool framed = window->frameGeometry() != window->geometry();
    window->move(framed ? QPoint(x, y) : QPoint(x + frame.left(), y + frame.top()));
}

} // namespace

QSize roomOnScreen(const QWidget* window) {
    const QRect area = availableArea(window);
    return area.isEmpty() ? QSize() : area.size().shrunkBy(frameOf(window));
}

void centreOnScreen(QWidget* window) {
    const QRect area = availableArea(window);
    if (area.isEmpty())
        return;
    fitRoom(window);
    QRect outer(QPoint(), window->size().grownBy(frameOf(window)));
    outer.moveCenter(area.center());
    placeFrame(window, outer.topLeft(), area);
}

void keepOnScreen(QWidget* window) {
    const QRect area = availableArea(window);
    if (area.isEmpty())
        return;
    fitRoom(window);
    placeFrame(window, window->frameGeometry().topLeft(), area);
}

bool restoreWindowPlacement(QWidget* window) {
    const QByteArray geometry = Settings::windowGeometry();
    // Geometry that Qt cannot restore counts as none kept, so placeWhenShown() then centres the
    // window.
    return !geometry.isEmpty() && window->restoreGeometry(geometry);
}

void placeWhenShown(QWidget* window) {
    // Asked once, at the first show.
    class FirstShow : public QObject {
    public:
        // The window is the parent, so the filter goes with it even if it is never shown.
        FirstShow(QWidget* window, bool placed) : QObject(window), m_placed(placed) {
            window->installEventFilter(this);
        }

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() != QEvent::Show)
                return false;
            auto* window = static_cast<QWidget*>(watched);
            m_placed ? keepOnScreen(window) : centreOnScreen(window);
            // The filter is still running here, so its deletion waits for the event loop; taking
            // it off the window keeps a second show before then from placing the window again.
            deleteLater();
            window->removeEventFilter(this);
            return false;
        }

    private:
        bool m_placed;
    };
    new FirstShow(window, restoreWindowPlacement(window));
}

void saveWindowPlacement(const QWidget* window) {
    Settings::setWindowGeometry(window->saveGeometry());
}
