#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <QString>

// Who a file is and how it stood when looked at: a file replaced under its name
// has another device or inode, one written to another size or time.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modifiedNs = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
    bool sameFile(const FileIdentity& other) const {
        return device == other.device && inode == other.inode;
    }
};

// The file that has path now; nothing when there is none that can be looked at.
std::optional<FileIdentity> identityAt(const QString& path);

// Whether path and other name the same existing file (the same device and
// inode): a link and the file it leads to, or two names of one file.
bool sameFile(const QString& path, const QString& other);

// A regular file opened for reading at any offset, from any thread. The file
// stays open while the reader lives, so a file renamed or deleted under its name
// is still the one read.
class FileReader {
public:
    // Throws PlatformError "Cannot open file ..." when the path is no regular file
    // that can be read.
    explicit FileReader(const QString& path);
    // The same, the file taken as ending after its first mostBytes bytes where it
    // is longer: what a load of its first piece reads (opened().size says so).
    FileReader(const QString& path, std::uint64_t mostBytes);
    ~FileReader();
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    const QString& path() const { return m_path; }
    int descriptor() const { return m_fd; }
    // How the file stood when it was opened.
    const FileIdentity& opened() const { return m_opened; }
    // How the open file stands now; the opened identity when it cannot be told.
    FileIdentity now() const;
    // The file that has the path now, if any.
    bool identityAtPath(FileIdentity* identity) const;

    // Reads up to size bytes at offset, fewer only where the file ends. Returns
    // how many were read, or -1 with errno set on a failure.
    std::ptrdiff_t readAt(std::uint64_t offset, char* into, std::size_t size) const;

private:
    QString m_path;
    int m_fd = -1;
    FileIdentity m_opened;
};
