#pragma once

#include <memory>
#include <QLockFile>
#include <QString>

// The type store locked against other Quorvels while it is read and written:
// "FileTypes.txt.lock" beside the list in the description directory, and beside
// the list in use when that is another one (the working directory's). Every
// change of the list or of a description is made holding it, so that two
// saves at once never lose each other's types.
class StoreLock {
public:
    // Waits a while for another Quorvel's save to end; throws PlatformError
    // "Cannot create file ..." when it does not. Where a lock file cannot be
    // made at all, the save goes on without it and reports its own failure.
    explicit StoreLock(const QString& listPath);
    ~StoreLock();
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;

    // The lock file of the list at listPath.
    static QString lockPath(const QString& listPath);

private:
    std::unique_ptr<QLockFile> m_descriptions;
    std::unique_ptr<QLockFile> m_list;
};

namespace TypeStore {

// Removes what saves cut short (a killed program) left behind: temporary files
// of the list and of descriptions, whatever their age, where no other Quorvel
// holds the lock. Run at start; never fails.
void removeLeftovers();

} // namespace TypeStore
