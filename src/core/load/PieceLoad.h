#pragma once

// The common road of a load: the file read in pieces, both halves at once, and
// scanned as the pieces arrive; only the index and the widths are kept. Used
// when the text is ASCII-compatible and split at one ASCII byte, without
// comment lines.

#include "core/load/DataFileLoader.h"
#include "core/load/Scanned.h"

#include <optional>

class FileReader;

// Loads from textBegin (past a byte-order mark) with what s already holds (the
// memory available and the line limit). Nothing when cancelled, or when the
// header line is too long or leaves a quote open to be found in pieces.
std::optional<Scanned> scanWhileReading(const FileReader& file, const LoadRequest& request,
                                        std::size_t textBegin, LoadProgress* progress, Scanned s);
