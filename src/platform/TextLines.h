#pragma once

#include <optional>
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

// Text files read as lines. A line ends at CR, at LF or at CR LF (LF CR, CR CR and
// LF LF are two breaks with an empty line between); a last line without a break
// still counts, a break at the very end adds no empty line; the first NUL byte
// ends the text. Nothing is trimmed and no byte-order mark is recognised.

// The part of bytes before the first NUL.
QByteArrayView textBeforeNul(QByteArrayView bytes);

QStringList splitLines(QStringView text);

// Cuts at the first NUL, decodes (UTF-8 when valid, Windows-1252 otherwise) and
// splits into lines.
QStringList decodeLines(QByteArrayView bytes);

// The whole file; throws PlatformError "Cannot open file ..." when it cannot be read.
QByteArray readWholeFile(const QString& path);
// The whole file, or nothing when it holds more than mostBytes; throws as
// readWholeFile does. Only so much is read, however large the file.
std::optional<QByteArray> readSmallFile(const QString& path, qint64 mostBytes);

QStringList loadTextLines(const QString& path);

// Writes every line followed by CR LF, as UTF-8, atomically (see AtomicFile.h).
// Throws PlatformError "Cannot create file ...".
void saveTextLines(const QString& path, const QStringList& lines);
