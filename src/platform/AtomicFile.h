#pragma once

#include <cstddef>
#include <QByteArray>
#include <QRegularExpression>
#include <QString>

// Files the program writes are replaced whole: the bytes go to a temporary file
// in the same directory, ".<name>.quorvel-save-XXXXXX" (of a name too long for
// that, its end), which is then renamed
// over the file's name. A symbolic link at that name is replaced itself and
// never written through; a plain file keeps its permissions. Temporary files
// of ours that a killed save left behind (owned by this user, untouched for ten
// minutes) are removed whenever their directory is written.

// Removes this user's temporary files of the files in directory whose names
// targets matches in whole, whatever their age: for a caller that knows no save
// of those files is under way.
void removeLeftTemporaries(const QString& directory, const QRegularExpression& targets);

// Replaces the file with bytes; false with reason set on failure, when the old
// file is left as it was.
bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* reason);

// The same, for bytes written a piece at a time: open() makes the temporary
// file, write() adds to it, commit() renames it over the file. Until commit()
// succeeds the file is as it was; a writer destroyed without it removes its
// temporary file.
class AtomicWriter {
public:
    explicit AtomicWriter(QString path);
    ~AtomicWriter();
    AtomicWriter(const AtomicWriter&) = delete;
    AtomicWriter& operator=(const AtomicWriter&) = delete;

    // Each returns false once anything failed, reason() then saying why.
    bool open();
    bool write(const char* bytes, std::size_t size);
    bool commit();
    const QString& reason() const { return m_reason; }

private:
    bool fail(int error);
    void discard();

    QString m_path;
    QString m_temporary;
    QString m_reason;
    int m_fd = -1;
    bool m_plainFile = false;
    unsigned m_mode = 0;
};
