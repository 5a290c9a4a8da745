/*
 * Opens a regular file once and records its identity from the descriptor, so that later looks, at
 * the open file or at whatever its path names now, can be compared with it. Reads go through the
 * same descriptor at explicit offsets.
 */
#include "platform/FileReader.h"

#include "platform/PlatformError.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <QFile>
#include <sys/stat.h>
#include <unistd.h>

namespace {

FileIdentity identityOf(const struct stat& info) {
    FileIdentity identity;
    identity.device = std::uint64_t(info.st_dev);
    identity.inode = std::uint64_t(info.st_ino);
    identity.size = std::uint64_t(info.st_size);
    identity.modifiedNs = std::int64_t(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
    return identity;
}

} // namespace

FileReader::FileReader(const QString& path) : m_path(path) {
    // Opening a named pipe would wait for a writer; without blocking it is opened
    // at once and then refused as not a regular file.
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (m_fd < 0)
        throw PlatformError::cannotOpen(path, systemReason(errno));
    struct stat info;
    int error = 0;
    if (::fstat(m_fd, &info) != 0)
        error = errno;
    else if (S_ISDIR(info.st_mode))
        error = EISDIR;
    // Checked only when fstat succeeded, since info is not filled in otherwise. The descriptor is
    // closed by hand before each throw, because the destructor does not run for a constructor that
    // throws.
    if (error == 0 && !S_ISREG(info.st_mode)) {
        ::close(m_fd);
        throw PlatformError::cannotOpen(path, QStringLiteral("Not a regular file"));
    }
    if (error != 0) {
        ::close(m_fd);
        throw PlatformError::cannotOpen(path, systemReason(error));
    }
    m_opened = identityOf(info);
}

FileReader::FileReader(const QString& path, std::uint64_t mostBytes) : FileReader(path) {
    // Only the recorded size is capped: now() still reports the full size, and readAt() does not
    // stop at the cap.
    m_opened.size = std::min(m_opened.size, mostBytes);
}

FileReader::~FileReader() {
    ::close(m_fd);
}

FileIdentity FileReader::now() const {
    struct stat info;
    if (::fstat(m_fd, &info) != 0)
        return m_opened;
    return identityOf(info);
}

std::optional<FileIdentity> identityAt(const QString& path) {
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return identityOf(info);
}

bool sameFile(const QString& path, const QString& other) {
    const std::optional<FileIdentity> a = identityAt(path);
    // The second path is not looked at when the first lookup failed.
    const std::optional<FileIdentity> b = a ? identityAt(other) : std::nullopt;
    return a && b && a->sameFile(*b);
}

bool FileReader::identityAtPath(FileIdentity* identity) const {
    const std::optional<FileIdentity> atPath = identityAt(m_path);
    if (atPath)
        *identity = *atPath;
    return atPath.has_value();
}

std::ptrdiff_t FileReader::readAt(std::uint64_t offset, char* into, std::size_t size) const {
    std::size_t done = 0;
    while (done < size) {
        // pread leaves the descriptor's own position alone, so threads can read at once without
        // disturbing each other. A short read goes round again for the remainder.
        const ssize_t n = ::pread(m_fd, into + done, size - done, off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        // An error gives -1 even when earlier rounds had already read some bytes.
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        done += std::size_t(n);
    }
    return std::ptrdiff_t(done);
}
