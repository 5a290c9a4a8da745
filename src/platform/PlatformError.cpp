/*
 * Builds the texts of file errors, which the exception carries both as a QString and as the UTF-8
 * string behind what().
 */
#include "platform/PlatformError.h"

#include <cstring>

PlatformError::PlatformError(const QString& message)
    : std::runtime_error(message.toStdString()), m_message(message) {}

PlatformError PlatformError::cannotOpen(const QString& path, const QString& reason) {
    // Both texts go in with one arg() call, so a "%2" within the path is not taken for a place
    // marker.
    return PlatformError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, reason));
}

PlatformError PlatformError::cannotCreate(const QString& path, const QString& reason) {
    return PlatformError(QStringLiteral("Cannot create file \"%1\". %2").arg(path, reason));
}

PlatformError PlatformError::unableToWrite(const QString& path, const QString& reason) {
    const QString message = QStringLiteral("Unable to write to %1").arg(path);
    return PlatformError(reason.isEmpty() ? message : message + QStringLiteral(". ") + reason);
}

QString systemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

QString errorReportText(const QString& message) {
    // So "disk full" gains a period, while text ending in "." or ")" is unchanged.
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}
