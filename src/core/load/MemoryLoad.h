#pragma once

// The other road of a load: the whole text read into memory, both halves at
// once, then scanned in two ranges that meet at a record start. Used for UTF-16
// text (decoded to UTF-8 first), comment lines or blank lines passed over, delimiters of more than
// one byte, and header lines that the road in pieces cannot take.

#include "core/load/DataFileLoader.h"
#include "core/load/Scanned.h"
#include "platform/TextCodec.h"

#include <memory>
#include <optional>

class FileBuffer;
class FileReader;

// Loads with what s already holds (the memory available and the line limit);
// buffer receives the text. Nothing when cancelled. Throws PlatformError when
// the file cannot be read or its text does not fit beside its index.
std::optional<Scanned> readAndScan(const FileReader& file, const LoadRequest& request,
                                   ByteOrderMark bom, LoadProgress* progress, Scanned s,
                                   std::shared_ptr<FileBuffer>& buffer);
