#include "ui/WindowPlacement.h"

#include <QSettings>
#include <QStandardPaths>
#include <QWidget>

namespace {

const QString kGeometryKey = QStringLiteral("MainWindow/Geometry");

QString settingsPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/quorvel/quorvel.conf");
}

} // namespace

bool restoreWindowPlacement(QWidget* window) {
    const QSettings settings(settingsPath(), QSettings::IniFormat);
    const QByteArray geometry = settings.value(kGeometryKey).toByteArray();
    return !geometry.isEmpty() && window->restoreGeometry(geometry);
}

void saveWindowPlacement(const QWidget* window) {
    QSettings settings(settingsPath(), QSettings::IniFormat);
    settings.setValue(kGeometryKey, window->saveGeometry());
}
