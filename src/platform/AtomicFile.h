#pragma once

#include <QByteArray>
#include <QString>

// Files the program writes are replaced whole: the bytes go to a temporary file
// in the same directory, ".<name>.quorvel-save-XXXXXX", which is then renamed
// over the file's name. A symbolic link at that name is replaced itself and
// never written through; a plain file keeps its permissions. Temporary files
// of ours that a killed save left behind (owned by this user, untouched for ten
// minutes) are removed whenever their directory is written.

// Replaces the file with bytes; false with reason set on failure, when the old
// file is left as it was.
bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* reason);
