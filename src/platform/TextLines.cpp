/*
 * Turns files into lists of lines and back. Loading reads the whole file, cuts it at the first
 * NUL, decodes it and splits it; saving gathers all lines as bytes before a single write. Failures
 * to open, read or write are thrown as PlatformError, while a file over the limit of readSmallFile
 * is an ordinary empty result.
 */
#include "platform/TextLines.h"

#include "platform/AtomicFile.h"
#include "platform/PlatformError.h"
#include "platform/TextCodec.h"

#include <cstring>
#include <QFile>
#include <QFileInfo>

QByteArrayView textBeforeNul(QByteArrayView bytes) {
    if (bytes.isEmpty())
        return bytes; // no memchr over a null pointer
    const void* nul = std::memchr(bytes.data(), 0, std::size_t(bytes.size()));
    if (!nul)
        return bytes;
    return bytes.first(static_cast<const char*>(nul) - bytes.data());
}

QStringList splitLines(QStringView text) {
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.sliced(start, i - start).toString());
        // Skipping the LF makes CR LF one break: a CR LF LF b gives a, an empty line and b.
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.append(text.sliced(start).toString());
    return lines;
}

QStringList decodeLines(QByteArrayView bytes) {
    // The cut comes first, so bytes after the NUL have no say in choosing the encoding.
    return splitLines(decodeText(textBeforeNul(bytes)));
}

namespace {

// Opens a plain file for reading: a pipe or a device could block or never end,
// so only plain files are text files.
void openForReading(QFile& file) {
    const QString path = file.fileName();
    const QFileInfo info(path);
    if (info.isDir())
        throw PlatformError::cannotOpen(path, QStringLiteral("Is a directory"));
    // A missing file passes both tests and gets its reason from open below.
    if (info.exists() && !info.isFile())
        throw PlatformError::cannotOpen(path, QStringLiteral("Not a regular file"));
    if (!file.open(QIODevice::ReadOnly))
        throw PlatformError::cannotOpen(path, file.errorString());
}

QByteArray readChecked(QFile& file, qint64 mostBytes) {
    QByteArray bytes = mostBytes < 0 ? file.readAll() : file.read(mostBytes);
    // A failed read may still return some bytes, so the error state, not the size, tells whether
    // it worked.
    if (file.error() != QFileDevice::NoError)
        throw PlatformError::cannotOpen(file.fileName(), file.errorString());
    return bytes;
}

} // namespace

QByteArray readWholeFile(const QString& path) {
    QFile file(path);
    openForReading(file);
    return readChecked(file, -1);
}

std::optional<QByteArray> readSmallFile(const QString& path, qint64 mostBytes) {
    QFile file(path);
    openForReading(file);
    // One byte past the limit tells a file that just fits from a larger one: with a limit of 100,
    // getting 101 bytes means too large.
    QByteArray bytes = readChecked(file, mostBytes + 1);
    if (bytes.size() > mostBytes)
        return std::nullopt;
    return bytes;
}

QStringList loadTextLines(const QString& path) {
    return decodeLines(readWholeFile(path));
}

void saveTextLines(const QString& path, const QStringList& lines) {
    QByteArray bytes;
    for (const QString& line : lines) {
        bytes += line.toUtf8();
        bytes += "\r\n";
    }
    QString reason;
    if (!writeFileAtomically(path, bytes, &reason))
        throw PlatformError::cannotCreate(path, reason);
}
