#pragma once

#include <QString>
#include <stdexcept>

// A failure of the system underneath the program: a file that cannot be read or
// written. It travels up to the handler boundary, where the default error report
// shows its text and the handler stops.
class PlatformError : public std::runtime_error {
public:
    explicit PlatformError(const QString& message);
    QString message() const { return m_message; }

    static PlatformError cannotOpen(const QString& path, const QString& reason);
    static PlatformError cannotCreate(const QString& path, const QString& reason);
    // "Unable to write to <path>", followed by ". <reason>" when one is given.
    static PlatformError unableToWrite(const QString& path, const QString& reason = QString());

private:
    QString m_message;
};

// The system's words for an errno value.
QString systemReason(int error);

// The text of the default error report: a "." is appended when the message's
// last character sorts after ".".
QString errorReportText(const QString& message);
