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
#include <utility>

namespace {

constexpr char kMarker[] = ".quorvel-save-";
constexpr int kRandomLength = 6;
constexpr std::time_t kStaleSeconds = 10 * 60;

QByteArray encoded(const QString& path) {
    return QFile::encodeName(path);
}

// The longest file name the system takes, in bytes.
constexpr qsizetype kMostNameBytes = 255;

// The end of name, as much of it as leaves room for the rest of a temporary's
// name: a file of a long name can be saved all the same, and the end keeps its
// extension.
QString nameEnd(const QString& name) {
    const qsizetype room = kMostNameBytes - 1 - qsizetype(sizeof kMarker - 1) - kRandomLength;
    qsizetype cut = 0;
    while (cut < name.size() && encoded(name.sliced(cut)).size() > room)
        ++cut;
    while (cut < name.size() && name[cut].isLowSurrogate())
        ++cut;
    return name.sliced(cut);
}

QString temporaryName(const QString& name) {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString random;
    for (int i = 0; i < kRandomLength; ++i)
        random += QLatin1Char(kAlphabet[QRandomGenerator::system()->bounded(62)]);
    return u'.' + nameEnd(name) + QLatin1String(kMarker) + random;
}

// A plain file of this user's; one untouched for kStaleSeconds when staleOnly.
bool isTemporaryOfOurs(const QString& path, bool staleOnly) {
    struct stat st;
    if (::lstat(encoded(path).constData(), &st) != 0)
        return false;
    return S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
           (!staleOnly || std::time(nullptr) - st.st_mtime > kStaleSeconds);
}

// Temporaries of the files in directory whose names targets matches in whole.
void removeTemporaries(const QString& directory, const QRegularExpression& targets,
                       bool staleOnly) {
    static const QRegularExpression ours(QStringLiteral("^\\.(.+)") +
                                         QRegularExpression::escape(QLatin1String(kMarker)) +
                                         QStringLiteral("[A-Za-z0-9]{%1}$").arg(kRandomLength));
    const QRegularExpression target(QRegularExpression::anchoredPattern(targets.pattern()));
    const QStringList candidates =
        QDir(directory).entryList({QStringLiteral(".*") + QLatin1String(kMarker) + u'*'},
                                  QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : candidates) {
        const QString path = directory + u'/' + name;
        const QRegularExpressionMatch match = ours.match(name);
        if (match.hasMatch() && target.match(match.captured(1)).hasMatch() &&
            isTemporaryOfOurs(path, staleOnly))
            ::unlink(encoded(path).constData());
    }
}

void removeStaleTemporaries(const QString& directory) {
    static const QRegularExpression anyName(QStringLiteral(".+"));
    removeTemporaries(directory, anyName, true);
}

bool writeAll(int fd, const char* p, std::size_t left) {
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        left -= std::size_t(n);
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

void removeLeftTemporaries(const QString& directory, const QRegularExpression& targets) {
    removeTemporaries(directory, targets, false);
}

bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* reason) {
    AtomicWriter writer(path);
    const bool written = writer.open() &&
                         writer.write(bytes.constData(), std::size_t(bytes.size())) &&
                         writer.commit();
    if (!written && reason)
        *reason = writer.reason();
    return written;
}

AtomicWriter::AtomicWriter(QString path) : m_path(std::move(path)) {}

AtomicWriter::~AtomicWriter() {
    discard();
}

bool AtomicWriter::fail(int error) {
    if (m_reason.isEmpty())
        m_reason = qt_error_string(error);
    discard();
    return false;
}

void AtomicWriter::discard() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (!m_temporary.isEmpty())
        ::unlink(encoded(m_temporary).constData());
    m_temporary.clear();
}

bool AtomicWriter::open() {
    const QFileInfo info(m_path);
    const QString directory = info.absolutePath();
    const QByteArray target = encoded(info.absoluteFilePath());
    removeStaleTemporaries(directory);
    struct stat existing;
    m_plainFile = ::lstat(target.constData(), &existing) == 0 && S_ISREG(existing.st_mode);
    m_mode = m_plainFile ? existing.st_mode & 07777 : 0;
    // A file marked read-only stays as it is, as an editor leaves it.
    if (m_plainFile && ::access(target.constData(), W_OK) != 0)
        return fail(errno);
    m_fd = createExclusively(directory, info.fileName(), &m_temporary);
    if (m_fd < 0) {
        m_temporary.clear();
        return fail(errno);
    }
    return true;
}

bool AtomicWriter::write(const char* bytes, std::size_t size) {
    if (m_fd < 0)
        return false;
    return writeAll(m_fd, bytes, size) || fail(errno);
}

bool AtomicWriter::commit() {
    if (m_fd < 0)
        return false;
    if ((m_plainFile && ::fchmod(m_fd, m_mode) != 0) || ::fsync(m_fd) != 0)
        return fail(errno);
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0)
        return fail(errno);
    // rename() replaces whatever is at the name, a link included, and never
    // follows one.
    const QFileInfo info(m_path);
    if (::rename(encoded(m_temporary).constData(), encoded(info.absoluteFilePath()).constData()) !=
        0)
        return fail(errno);
    m_temporary.clear();
    syncDirectory(info.absolutePath());
    return true;
}
