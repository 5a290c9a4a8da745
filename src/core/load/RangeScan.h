#pragma once

// A stage of a load: a range of the file read again and scanned once the first
// reading has found out how (the encoding, the quote that never closes), and the
// whole text from a start scanned again in two such ranges.

#include "core/load/Scanned.h"

#include <atomic>

class FileReader;

// A range of the file read again and scanned with what the first reading found
// out: the encoding, and the quote that never closes.
struct RangeScan {
    const FileReader& file;
    std::size_t begin, end;
    const SplitRule& rule;
    bool countUtf8;
    std::size_t chunk;
    bool validUtf8 = true;
    std::size_t textEnd = 0; // where the text read ends: at end, or where a NUL stands

    // Scans [begin, end) into out, starting a record at begin; stops early when
    // stop is set or progress cancelled.
    void run(ScanOutput& out, LoadProgress* progress, const std::atomic<bool>& stop);
};

// Scans [begin, s.textEnd) again from the file, in two ranges that meet at at (a
// record start), into s. With countUtf8 lengths count characters of UTF-8 and
// the text is checked to be UTF-8: false when it is not (or the work was
// cancelled), s then holding nothing of use.
bool rescan(const FileReader& file, std::size_t begin, std::size_t at, const SplitRule& rule,
            bool countUtf8, std::size_t chunk, LoadProgress* progress, Scanned& s);
