#include "ui/WindowPlacement.h"

#include "platform/Settings.h"

#include <QWidget>

bool restoreWindowPlacement(QWidget* window) {
    const QByteArray geometry = Settings::windowGeometry();
    return !geometry.isEmpty() && window->restoreGeometry(geometry);
}

void saveWindowPlacement(const QWidget* window) {
    Settings::setWindowGeometry(window->saveGeometry());
}
