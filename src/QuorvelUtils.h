#pragma once

#include "core/split/FieldParser.h"
#include "core/types/TypeStore.h"

#include <optional>
#include <QString>
#include <QStringList>

// The store and parsing routines as the windows use them: they take the current
// type, delimiter and data file from the main window, fQuorvel, and hand them to
// the core routines.

// Field n of line; nothing for a line without the delimiter. With no current type
// it reports "No file type has been selected" and gives nothing.
std::optional<QString> GetField(const QString& line, int n);

void SplitRecord(const QString& line, int count, RecordSlots& record);

// The longest field n over the lines of the data file on disk, at least the
// length of caption n. Throws PlatformError when the file cannot be read.
int WidestFieldLength(int n);

// Length of caption k of the current type as stored ("?" when missing).
int CaptionLength(int k);

// The delimiter for the main window's data file: that of the description named
// after the file, otherwise the chosen type's.
QString ReadDelimiterFor();
