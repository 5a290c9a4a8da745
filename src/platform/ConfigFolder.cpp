/*
 * Appends the program's folder name to Qt's generic per-user configuration location.
 */
#include "platform/ConfigFolder.h"

#include <QStandardPaths>

QString configFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/quorvel");
}
