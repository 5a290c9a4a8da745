#pragma once

// What a load finds on its way, whichever road it takes: the two ranges' scans,
// where the text ends, its encoding and how it is split. The stages of a load
// hand it on; the last makes a DataFile of it.

#include "core/file/DataFile.h"
#include "core/load/LineScanner.h"
#include "core/load/RangeReader.h"

#include <cstdint>

struct Scanned {
    ScanOutput head, rest;
    std::size_t textEnd = 0;
    // Where the records' text ends: before footer lines, the text's end otherwise.
    std::size_t recordsEnd = kNone;
    TextEncoding encoding = TextEncoding::Utf8;
    SplitRule rule;
    ByteSpan header{kNone, kNone};
    LoadNotes notes;
    std::size_t lineLimit = 0;
    std::uint64_t available = 0;

    explicit Scanned(int columns) : head(columns), rest(columns) {}

    // The findings without the scans' results, for a scan afresh.
    Scanned withoutScan() const;
    // How much memory the index of all records would take, judged from the part
    // of the text indexed before the limit was reached.
    std::uint64_t indexNeeded() const;
    // Throws PlatformError for path when a scan stopped at the line limit or the
    // records are more than a grid can show.
    void requireAllLines(const QString& path, std::size_t mostLines) const;
};
