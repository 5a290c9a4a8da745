#include "platform/AtomicFile.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kMarker[] = ".quorvel-save-";
constexpr int kRandomLength = 6;
constexpr std::time_t kStaleSeconds = 10 * 60;

QByteArray encoded(const QString& path) {
    return QFile::encodeName(path);
}

QString temporaryName(const QString& name) {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString random;
    for (int i = 0; i < kRandomLength; ++i)
        random += QLatin1Char(kAlphabet[QRandomGenerator::system()->bounded(62)]);
    return u'.' + name + QLatin1String(kMarker) + random;
}

bool isStaleTemporaryOfOurs(const QString& path) {
    struct stat st;
    if (::lstat(encoded(path).constData(), &st) != 0)
        return false;
    return S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
           std::time(nullptr) - st.st_mtime > kStaleSeconds;
}

void removeStaleTemporaries(const QString& directory) {
    static const QRegularExpression ours(QStringLiteral("^\\..+") +
                                         QRegularExpression::escape(QLatin1String(kMarker)) +
                                         QStringLiteral("[A-Za-z0-9]{%1}$").arg(kRandomLength));
    const QStringList candidates =
        QDir(directory).entryList({QStringLiteral(".*") + QLatin1String(kMarker) + u'*'},
                                  QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : candidates) {
        const QString path = directory + u'/' + name;
        if (ours.match(name).hasMatch() && isStaleTemporaryOfOurs(path))
            ::unlink(encoded(path).constData());
    }
}

bool writeAll(int fd, const QByteArray& bytes) {
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, std::size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        left -= n;
    }
    return true;
}

// A new file, not a link or anything already there; the umask applies as to
// any file created.
int createExclusively(const QString& directory, const QString& name, QString* path) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        *path = directory + u'/' + temporaryName(name);
        const int fd = ::open(encoded(*path).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// The rename is made lasting, as far as the directory can say.
void syncDirectory(const QString& directory) {
    const int fd = ::open(encoded(directory).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* reason) {
    const QFileInfo info(path);
    const QString directory = info.absolutePath();
    const QByteArray target = encoded(info.absoluteFilePath());
    const auto fail = [reason](int error) {
        if (reason)
            *reason = qt_error_string(error);
        return false;
    };
    removeStaleTemporaries(directory);

    struct stat existing;
    const bool plainFile = ::lstat(target.constData(), &existing) == 0 && S_ISREG(existing.st_mode);
    // A file marked read-only stays as it is, as an editor leaves it.
    if (plainFile && ::access(target.constData(), W_OK) != 0)
        return fail(errno);

    QString temporary;
    const int fd = createExclusively(directory, info.fileName(), &temporary);
    if (fd < 0)
        return fail(errno);
    const QByteArray temporaryName = encoded(temporary);
    const bool written = writeAll(fd, bytes) &&
                         (!plainFile || ::fchmod(fd, existing.st_mode & 07777) == 0) &&
                         ::fsync(fd) == 0;
    const int writeError = errno;
    if (::close(fd) != 0 || !written) {
        const int error = written ? errno : writeError;
        ::unlink(temporaryName.constData());
        return fail(error);
    }
    // rename() replaces whatever is at the name, a link included, and never
    // follows one.
    if (::rename(temporaryName.constData(), target.constData()) != 0) {
        const int error = errno;
        ::unlink(temporaryName.constData());
        return fail(error);
    }
    syncDirectory(directory);
    return true;
}
