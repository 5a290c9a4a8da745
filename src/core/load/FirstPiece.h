#pragma once

// The first records of a large file, loaded from its first piece alone, so that
// the window shows them while the whole file is scanned.

#include "core/load/DataFileLoader.h"

#include <memory>

// The records in the first request.firstPiece bytes of the file, up to the last
// line break there, loaded as loadDataFile loads a whole file, when they are
// surely the first records of the whole file's load too. Nothing when the file
// is no larger than four such pieces (the whole of it loads as soon), or when
// the rest of the file may read the piece otherwise: a byte above 0x7F (the
// encoding is judged from the whole text), a NUL, UTF-16, no line break in the
// piece (the header line or a record runs on past it), or a quote read as an
// ordinary character (a quote closed past the piece makes it one that opens a
// field of several lines). Nothing when cancelled; throws as loadDataFile does.
std::shared_ptr<const DataFile> loadFirstPiece(const LoadRequest& request,
                                               LoadProgress* progress = nullptr);

// Whether whole was read from the very file first was (the same device and
// inode): a file put in the place of the first in the meantime has other rows.
bool readFromSameFile(const DataFile& first, const DataFile& whole);
