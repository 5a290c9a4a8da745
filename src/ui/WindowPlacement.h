#pragma once

#include <QSize>

class QWidget;

// Where windows open: no larger than their screen's available area and wholly
// inside it, and the main window where and how large it was when it last
// closed, kept with the other remembered choices (platform/Settings).

// The room a top-level window has on its screen: the available area less the
// frame the window manager puts around it (before it is known, a title bar).
QSize roomOnScreen(const QWidget* window);
// Makes window no larger than its room and moves it to the centre of its screen.
void centreOnScreen(QWidget* window);
// Makes window no larger than its room and moves it inside its screen's
// available area where it is not.
void keepOnScreen(QWidget* window);

// Puts window where it was last; false when nothing was kept.
bool restoreWindowPlacement(QWidget* window);
// Puts window where it was last, and when it is first shown makes it fit its
// screen there (it may have been left on a larger screen, or at another scale);
// a window with no place kept is centred.
void placeWhenShown(QWidget* window);
void saveWindowPlacement(const QWidget* window);
