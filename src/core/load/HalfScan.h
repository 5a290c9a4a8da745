#pragma once

// A stage of the load that scans while it reads: the file cut in two halves,
// each read and scanned on a thread of its own, and the first half's last record
// scanned on across the seam to the second half's first.

#include "core/load/RangeReader.h"
#include "core/split/Quoting.h"

#include <cstddef>
#include <memory>

class FileReader;

// How many quote characters the file's bytes [begin, end) hold (what could be
// read of them).
std::size_t quotesIn(const FileReader& file, std::size_t begin, std::size_t end, char quote);

// The first half of a file, read and scanned at once.
struct FirstHalf {
    RangeReader reader;
    std::unique_ptr<PieceScanner> scanner;
    std::size_t begin = 0; // past a byte-order mark and a header line
    Feeder feeder{*scanner};
    char quote = Quoting::kQuote;

    void run();

    // Whether an odd number of quotes lies in what was read from begin on: the
    // scan's count and the byte or so read and not yet scanned. None when the
    // half ends before begin (within a header line).
    bool oddQuotes() const;

    // Scans on to end (a line start, or the end of the text), reading again
    // what lies past the half.
    void complete(const FileReader& file, std::size_t end, bool textEndsThere, std::size_t chunk);
};

// The second half: its lines start after the first break in it; everything
// before that belongs to the last line of the first half. With quoting that
// break may lie inside quotes: the scan takes it for a record's end all the
// same, and the load checks that guess once the quotes before it are counted.
struct SecondHalf {
    RangeReader reader;
    std::unique_ptr<PieceScanner> scanner;
    std::size_t begin;
    std::size_t firstLine = kNone;
    std::size_t quotesBefore = 0; // before firstLine, within the half
    Feeder feeder{*scanner};
    char quote = Quoting::kQuote;

    void run();

private:
    bool findFirstLine(std::size_t from, std::size_t to, bool last, std::size_t* searched);
};
