#include "core/types/StoreLock.h"

#include "core/types/TypeStore.h"
#include "platform/AtomicFile.h"
#include "platform/PlatformError.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// A save takes milliseconds: this long is another Quorvel stuck, not saving.
constexpr int kWaitMilliseconds = 20000;

QString descriptionListPath() {
    return QDir(TypeStore::descriptionDirectory()).filePath(TypeStore::kTypeListFile);
}

// Nothing when the lock file cannot be made at all (a full disk, a folder that
// cannot be written): the save then goes on and reports its own failure, if
// any. Throws when another Quorvel holds the lock all the while.
std::unique_ptr<QLockFile> locked(const QString& listPath) {
    QDir().mkpath(QFileInfo(listPath).absolutePath());
    auto lock = std::make_unique<QLockFile>(StoreLock::lockPath(listPath));
    if (lock->tryLock(kWaitMilliseconds))
        return lock;
    if (lock->error() != QLockFile::LockFailedError)
        return nullptr;
    throw PlatformError::cannotCreate(StoreLock::lockPath(listPath),
                                      QStringLiteral("Another Quorvel is saving file types"));
}

bool sameFile(const QString& a, const QString& b) {
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

// Removes the temporaries of names in listPath's directory when its lock is free.
void removeLeftoversBeside(const QString& listPath, const QRegularExpression& names) {
    const QString directory = QFileInfo(listPath).absolutePath();
    if (!QFileInfo(directory).isDir())
        return;
    QLockFile lock(StoreLock::lockPath(listPath));
    if (lock.tryLock(0))
        removeLeftTemporaries(directory, names);
}

} // namespace

StoreLock::StoreLock(const QString& listPath) {
    // Always in the same order, so that two Quorvels never wait for each other.
    const QString descriptions = descriptionListPath();
    m_descriptions = locked(descriptions);
    if (!sameFile(listPath, descriptions))
        m_list = locked(listPath);
}

StoreLock::~StoreLock() = default;

QString StoreLock::lockPath(const QString& listPath) {
    return listPath + QStringLiteral(".lock");
}

namespace TypeStore {

void removeLeftovers() {
    const QString descriptions = descriptionListPath();
    const QString list = QRegularExpression::escape(QString::fromLatin1(kTypeListFile));
    removeLeftoversBeside(descriptions,
                          QRegularExpression(list + QStringLiteral("|.+\\.[iI][nN][iI]")));
    if (!sameFile(typeListPath(), descriptions))
        removeLeftoversBeside(typeListPath(), QRegularExpression(list));
}

} // namespace TypeStore
